/*
 * Reads the network list of the INI folder into NetworkEntry records and points the console's
 * settings at a chosen network. LoadNetworkList keeps the records read whole and stops at the
 * first one that is not, or at MaxNetworkEntries, putting the reason in error. switchNetwork runs
 * in a fixed order. First it checks the network's user database and stages the logo as a ".switch"
 * copy beside Logo.Bmp. Next it writes the three [MAIN] keys. Only after that does it move the
 * staged copy over Logo.Bmp, or remove Logo.Bmp when the entry names no logo.
 */
#include "NetworkList.h"

#include "common/Database.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/ListInput.h"
#include "common/Strings.h"
#include "common/files/FileOpen.h"
#include "common/files/FolderWalk.h"
#include "common/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace corvanta {

NetworkList LoadNetworkList(const QString& iniDir)
{
    NetworkList list;
    const QString path = qv::resolvePath(qv::localPath(qv::iniFilePath(iniDir, NetworkListFileName)));
    auto opened = qv::ListReader::openIfThere(path, qv::ListFileBound);
    // A success holding no reader means nothing stands at the path, so present stays false and the
    // list is empty. A failure means something is there but cannot be opened, so present is set
    // along with error.
    if (opened && !opened.value())
        return list;
    list.present = true;
    if (!opened) {
        list.error = qv::thenSentence(opened.error(), u"No network is listed to switch to."_s);
        return list;
    }
    qv::ListReader& reader = *opened.value();
    while (!reader.atEnd()) {
        // The bound is checked before a record is read, so at most MaxNetworkEntries records are
        // kept. error is set only when more text follows the last of them.
        if (list.entries.size() >= MaxNetworkEntries) {
            list.error = u"%1 holds more than %2 networks; the rest are not listed."_s.arg(path).arg(
                MaxNetworkEntries);
            break;
        }
        NetworkEntry entry;
        int fields = 0;
        QString problem;
        // The fields are read in the file's order: folder, label, company, user name, logo. fields
        // counts those read whole, so a record cut in its fourth field reports "3 of 5 fields".
        for (QString* field :
             {&entry.Folder, &entry.Label, &entry.Company, &entry.UserName, &entry.LogoFile}) {
            auto text = reader.nextText();
            if (!text) {
                problem = text.error();
                break;
            }
            *field = text.value();
            ++fields;
        }
        // A partial record is never appended, and nothing after it is read.
        if (!problem.isEmpty()) {
            list.error = u"Record %1 of %2 cannot be read whole (%3 of 5 fields: %4); it and what follows "
                         "are not listed."_s.arg(list.entries.size() + 1)
                             .arg(path)
                             .arg(fields)
                             .arg(problem);
            break;
        }
        list.entries.append(entry);
    }
    return list;
}

QString networkItemText(const NetworkEntry& entry)
{
    return entry.UserName + u"   "_s + entry.Company + u"   "_s + entry.Label;
}

std::optional<QString> currentDatabaseText(const QList<NetworkEntry>& entries, const QString& netDir)
{
    std::optional<QString> text;
    // There is no break, so a later entry with the same folder overwrites the text and the last
    // match wins.
    for (const NetworkEntry& entry : entries)
        if (entry.Folder == netDir)
            text = u"Current database: "_s + entry.Company;
    return text;
}

namespace {

bool isPlainFileName(const QString& name)
{
    // This rejects names that would reach outside the program folder or name no file: separators
    // of either kind, "." and "..", and NUL.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

qv::Status switchNetwork(const NetworkEntry& entry, const QString& programDir, const QString& qvnetIniPath,
                         const QString& masterDbName)
{
    const QString database = qv::databasePath(entry.Folder, masterDbName);
    // nothing() means no entry at the path at all. Anything there that is not a file is refused,
    // and said() describes what it is.
    if (const qv::NameLook there = qv::lookAtName(database); there.nothing())
        return qv::Status::failure(
            u"The network %1 cannot be chosen: its user database %2 does not exist. Nothing was changed."_s.arg(
                entry.Folder, QDir::toNativeSeparators(database)));
    else if (!there.file())
        return qv::Status::failure(u"The network %1 cannot be chosen: its user database %2. Nothing was changed."_s.arg(
            entry.Folder, there.said()));
    const QString logoName = entry.LogoFile.trimmed();
    const QString logoTarget = qv::resolvePath(programDir + LogoFileName);
    // The logo is put where the rule of saves lets it go, decided before anything changes.
    const qv::WriteTarget logoPlace = qv::writeTarget(logoTarget, qv::WriteAct::Replace);
    const QString logoCopy = logoPlace.place.path + u".switch"_s;
    if (!logoName.isEmpty()) {
        if (!logoPlace.ok())
            return qv::Status::failure(
                qv::thenSentence(u"The logo of the network %1 cannot be put in place: %2"_s.arg(
                                     entry.Folder, logoPlace.status.error()),
                                 u"Nothing was changed."_s));
        const QString source = qv::resolvePath(programDir + logoName);
        // isInside is checked on the resolved source, so a logo name that resolves outside the
        // program folder is refused.
        if (!isPlainFileName(logoName) || !qv::lookAtName(source).file() || !qv::isInside(source, programDir))
            return qv::Status::failure(
                u"The logo file \"%1\" of the network %2 is not a file of the program folder %3."_s.arg(
                    logoName, entry.Folder, programDir));
        if (qv::Status copied = qv::copyFileKeepTime(source, logoCopy); !copied)
            return qv::Status::failure(
                u"The logo file %1 could not be copied: %2"_s.arg(source, copied.error()));
    }

    // The three keys go in together, or none of them does (a read-only file refuses them all).
    const QString iniPath = qv::resolvePath(qvnetIniPath);
    const qv::Status done = qv::IniFile(iniPath).writeAll({
        {u"MAIN"_s, u"USERNAME"_s, entry.UserName},
        {u"MAIN"_s, u"USERCOMPANY"_s, entry.Company},
        {u"MAIN"_s, u"NETDIR"_s, entry.Folder},
    });
    if (!done) {
        // The staged copy is removed, so no ".switch" file is left behind when the keys could not
        // be written.
        if (!logoName.isEmpty())
            QFile::remove(logoCopy);
        return qv::Status::failure(
            u"The network settings in %1 could not be written: %2"_s.arg(iniPath, done.error()));
    }

    if (!logoName.isEmpty()) {
        // The move happens only after the keys are in, so the old Logo.Bmp stays until the new
        // settings are written.
        if (const qv::Status moved = qv::moveFile(logoCopy, logoPlace.place.path); !moved)
            return qv::Status::failure(u"%1 could not be replaced: %2"_s.arg(logoTarget, moved.error()));
        return {};
    }
    // An entry with no logo name removes any existing Logo.Bmp, after the keys have been written.
    if (QFileInfo::exists(logoTarget) && !QFile::remove(logoTarget))
        return qv::Status::failure(u"%1 could not be removed."_s.arg(logoTarget));
    return {};
}

} // namespace corvanta
