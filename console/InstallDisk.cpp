/*
 * Copies the workstation installation set from NETDIR onto diskettes and builds the dialog's
 * texts. installDiskFiles fixes which names each diskette takes. writeInstallDisk checks each name
 * with lstat before copying it and again after a failed copy, and stops at the first failure with
 * a Failure kind. installDiskFailureMessage turns that result into a message. The text functions
 * use a language entry by number when a language is active and otherwise fall back to the English
 * text.
 */
#include "InstallDisk.h"

#include "common/files/FileOpen.h"
#include "common/files/FolderWalk.h"
#include "common/files/Paths.h"

#include <QChar>
#include <QFile>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// Message lines are broken with carriage returns; two in a row leave a blank line.
const QString CR = QString(QChar(13));

// What stands at a name of the set in NETDIR, a link not followed.
enum class SourceKind
{
    Missing,
    File,
    Other, // what it is goes to `what`
};

// lstat looks at the name itself, so a link reports as Other, with qv::linkKind's wording, rather
// than as what it leads to. Any lstat failure, not only a missing name, counts as Missing.
SourceKind sourceKind(const QString& path, QString* what = nullptr)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return SourceKind::Missing;
    if (S_ISREG(info.st_mode))
        return SourceKind::File;
    if (what)
        *what = S_ISLNK(info.st_mode) ? qv::linkKind(path) : qv::notAFileKind(info.st_mode);
    return SourceKind::Other;
}

// A language entry, or the English text without a language.
QString entry(const qv::Language& language, int n, const QString& english)
{
    return language.text(n, english);
}

} // namespace

QStringList installDiskFiles(int diskNumber, const QString& netDir)
{
    switch (diskNumber) {
    case 1:
        return {u"QVSETUP.EXE"_s, u"SETUP.EXE"_s, u"SETUPMN.ARV"_s, u"SETUP.ARV"_s};
    case 2:
        return {u"A03.YES"_s, u"SETUP.A02"_s};
    case 3:
        return {u"A04.YES"_s, u"SETUP.A03"_s};
    case 4: {
        QStringList files = {u"SETUP.A04"_s};
        // The optional files join disk 4 whenever anything stands at their names, a link included,
        // so writeInstallDisk names such a link as NotAFile rather than leaving it out silently.
        for (const QString& optional : {u"QVSETUP.DEF"_s, u"QVNET.DEF"_s}) {
            if (sourceKind(qv::resolvePath(netDir + optional)) != SourceKind::Missing)
                files << optional;
        }
        return files;
    }
    default:
        return {};
    }
}

InstallDiskResult writeInstallDisk(int diskNumber, const QString& netDir, const QString& targetFolder,
                                   const std::function<void(const QString&)>& beforeFile)
{
    InstallDiskResult result;
    // An empty or absent target gives NoDisk before any file is listed or beforeFile is called.
    if (targetFolder.isEmpty() || !qv::folderExists(targetFolder)) {
        result.failure = InstallDiskResult::Failure::NoDisk;
        return result;
    }
    for (const QString& name : installDiskFiles(diskNumber, netDir)) {
        if (beforeFile)
            beforeFile(name);
        // The name is set before the checks so that every failure below names its file; it is
        // cleared only after all copies succeed.
        result.file = name;
        const QString source = qv::resolvePath(netDir + name);
        switch (sourceKind(source, &result.detail)) {
        case SourceKind::Missing:
            result.failure = InstallDiskResult::Failure::MissingSource;
            return result;
        case SourceKind::Other:
            result.failure = InstallDiskResult::Failure::NotAFile;
            return result;
        case SourceKind::File:
            break;
        }
        if (const qv::Status copied =
                qv::copyFileKeepTime(source, targetFolder + name, qv::CopySource::OrdinaryOnly);
            !copied) {
            // Something else put at the name meanwhile is named as such, not as a full disk.
            const bool swapped = sourceKind(source, &result.detail) == SourceKind::Other;
            // When the name now holds something else, detail keeps the wording of the second
            // lstat; otherwise it takes the copy's own error.
            result.failure = swapped ? InstallDiskResult::Failure::NotAFile : InstallDiskResult::Failure::Copy;
            if (!swapped)
                result.detail = copied.error();
            return result;
        }
    }
    result.file.clear();
    return result;
}

InstallDiskTexts installDiskTexts(int nextDisk, const qv::Language& language, bool atOpening)
{
    const QString prompt = entry(language, 35, u"Enter the path to your BLANK diskette below:"_s);
    // Disk one, and any number below it, uses the fixed entries; atOpening changes only the title,
    // entry 34 instead of 31.
    if (nextDisk <= 1) {
        return {entry(language, atOpening ? 34 : 31, u"Create Remote User Installation Disks - Disk One"_s),
                prompt, entry(language, 37, u"Make Disk One"_s),
                entry(language, 36, u"Click 'Make Disk One' to start."_s)};
    }
    const QString m = QString::number(nextDisk);
    // With a language active the entries are read with empty fallbacks and the disk number is
    // spliced in, for example entry 40 followed by "3" for the button; without one the English
    // texts are built, such as "Make Disk 3".
    if (language.active()) {
        return {language.text(192, {}) + u' ' + m, prompt, language.text(40, {}) + m,
                language.text(193, {}) + u' ' + m + u' ' + language.text(226, {})};
    }
    return {u"Create Remote User Installation Disks - Disk "_s + m, prompt, u"Make Disk "_s + m,
            u"Click 'Make Disk "_s + m + u"' to start."_s};
}

QString installDiskCreatedMessage(int diskNumber, const qv::Language& language)
{
    const QString n = QString::number(diskNumber);
    if (language.active())
        return language.text(39, {}) + n + u' ' + language.text(225, {});
    return u"Remote User Installation Disk "_s + n + u" has been created."_s + CR + CR +
           u"Please insert a blank diskette."_s;
}

QString installDiskMadeStatus(int diskNumber, const qv::Language& language)
{
    return entry(language, 191, u"Disk "_s + QString::number(diskNumber) + u" made.  Ready for next disk."_s);
}

QString installSetCreatedMessage(const qv::Language& language)
{
    return entry(language, 41, u"Remote User Installation Disks Created."_s);
}

QString checkingForDiskStatus(const qv::Language& language)
{
    return entry(language, 204, u"Checking for disk..."_s);
}

QString copyingFileStatus(const QString& fileName, const qv::Language& language)
{
    if (language.active())
        return language.text(201, {}) + u' ' + fileName;
    return u"Copying "_s + fileName;
}

QString readyStatus(const qv::Language& language)
{
    return entry(language, 203, u"Ready"_s);
}

QString installDiskFailureMessage(const InstallDiskResult& result, const QString& targetPath,
                                  const QString& netDir, const qv::Language& language)
{
    // Each enumerator returns inside the switch; the empty return after it covers only a value
    // outside the enum.
    switch (result.failure) {
    case InstallDiskResult::Failure::None:
        return {};
    case InstallDiskResult::Failure::NoDisk:
        return entry(language, 194, u"Could not find a disk at "_s) + targetPath + u'.';
    case InstallDiskResult::Failure::MissingSource:
        return u"The installation file "_s + result.file + u" is missing in "_s + netDir + u'.' + CR + CR +
               u"Please put the complete installation set there and start this disk again."_s;
    case InstallDiskResult::Failure::NotAFile:
        return u"The installation file "_s + qv::netDirFolder(netDir) + result.file + u" is "_s + result.detail +
               u"; it was not copied."_s + CR + CR +
               u"Only ordinary files go onto the disk: please put the file itself there and start this disk "
               "again."_s;
    // The file system's error is appended after the language's text, so the cause shows even in a
    // translation.
    case InstallDiskResult::Failure::Copy:
        return entry(language, 38,
                     u"This disk did not have room for the installation files."_s + CR + CR +
                         u"Please erase the disk and start again."_s) +
               CR + CR + result.detail;
    }
    return {};
}

} // namespace corvanta
