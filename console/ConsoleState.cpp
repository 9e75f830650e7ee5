/*
 * Carries out the start-up reads from the program folder, the INI folder and NETDIR: the INI
 * folder, an alternative user database name, NETDIR, the language code and file, the launch offers
 * and the about text. A file that is there but cannot be read becomes a sentence for the caller to
 * show. A missing file quietly yields the default. Names are joined to folders by inFolder, and
 * NETDIR is made a local folder ending with '/' by netDirPath before anything inside it is looked
 * up.
 */
#include "ConsoleState.h"
#include "common/files/FolderWalk.h"

#include "common/Database.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/ListInput.h"
#include "common/Programs.h"
#include "common/files/Paths.h"
#include "common/Strings.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "RestoreWatch.h"
#include "common/files/FileOpen.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// Used twice in startupFailureText to leave a blank line between the advice and the error code.
const QChar CR = QChar(13);

QString inFolder(const QString& folder, const QString& name)
{
    return qv::resolvePath(folder + name);
}

// A MASTER.ALT name must stay inside NETDIR: no separators, no "." or "..", and no NUL. So
// "Users.mdb" passes, while "../x.mdb" and "a\b" fail.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

QString ConsoleState::qvnetIniPath() const
{
    return qv::qvnetIniPath(IniDir);
}

StartupFiles readStartupFiles(const QString& programDir, const QString& fallbackIniDir)
{
    StartupFiles files;
    const qv::Expected<QString> iniDir = qv::iniFolder(programDir, fallbackIniDir);
    if (!iniDir)
        files.iniPathRefused = qv::iniPathRefusedText(iniDir.error(), u"Corvanta cannot start."_s);
    else
        files.IniDir = *iniDir;

    const QString alt = inFolder(programDir, u"MASTER.ALT"_s);
    // The result has three outcomes: an error (there but unreadable), an empty optional (no file),
    // or the first line.
    const auto line = qv::readFirstLineIfThere(alt, qv::SettingsBound);
    if (!line)
        files.warnings << qv::thenSentence(line.error(), u"The user database is "_s + files.MasterDbName + u"."_s);
    else if (!line.value())
        ;
    else if (isPlainFileName(**line))
        files.MasterDbName = **line;
    else if (!line.value()->isEmpty())
        files.warnings << u"MASTER.ALT names \""_s + **line +
                              u"\", which is not a plain file name; the user database is "_s +
                              files.MasterDbName + u"."_s;

    // Something else at the marker's name is said by the console's restore poll.
    if (const qv::NameLook marker = qv::lookAtName(inFolder(programDir, RestoreMarkerName)); marker.file())
        QFile::remove(marker.path);
    return files;
}

qv::Expected<QString> readNetDir(const QString& qvnetIniPath)
{
    // A read error is returned unchanged, so its text still names the file.
    const qv::Expected<QString> value = qv::readIniValue(qv::IniFile(qvnetIniPath), u"MAIN"_s, u"NETDIR"_s);
    if (!value)
        return value;
    return qv::netDirSetting(*value);
}

QString netDirPath(const QString& netDir)
{
    if (netDir.isEmpty())
        return {};
    QString local = qv::localPath(netDir);
    // The trailing '/' lets names be appended directly; for example, "N:\Data" becomes "N:/Data/".
    if (!local.endsWith(u'/'))
        local += u'/';
    return local;
}

QString acceptedLanguageCode(const QString& code)
{
    return qv::isLanguageCode(code) ? code : QString();
}

QString mainWindowLanguageCode(const QString& qvnetIniPath, const QString& netDir, QString* unread)
{
    // Read up front, but its failure matters only when no LANGUAGE.SET line decides.
    const qv::Expected<QString> named = qv::LoadLanguageName(qvnetIniPath);
    // LANGUAGE.SET decides, whatever QVNET.INI held; one that is there and cannot be read leaves
    // the console in English, saying why.
    if (!netDir.isEmpty()) {
        const auto line =
            qv::readFirstLineIfThere(inFolder(netDirPath(netDir), u"LANGUAGE.SET"_s), qv::SettingsBound);
        if (!line) {
            if (unread)
                *unread = qv::thenSentence(line.error(), u"Corvanta is shown in English."_s);
            return {};
        }
        if (line.value())
            return acceptedLanguageCode(qv::StripNull(**line));
    }
    if (!named) {
        if (unread)
            *unread = qv::thenSentence(named.error(), u"Corvanta is shown in English."_s);
        return {};
    }
    return acceptedLanguageCode(*named);
}

qv::Status loadConsoleLanguage(qv::Language& language, const QString& programDir, const QString& code,
                               const QList<int>& needed)
{
    language.code = acceptedLanguageCode(code);
    // An empty or refused code leaves the language inactive and succeeds without loading anything.
    if (!language.active())
        return {};
    const QString path = inFolder(programDir, u"Center."_s + language.code);
    const qv::Status loaded = qv::LoadLanguageFile(language, path);
    if (!loaded) {
        // Reset so that a partly loaded table never stays behind with a code attached.
        language = qv::Language();
        return qv::Status::failure(u"The language file "_s + path + u" could not be read ("_s +
                                   loaded.error() + u"). Corvanta is shown in English."_s);
    }
    QStringList missing;
    // Each needed number must be below the table size. With 180 texts and needed {174, 177, 200},
    // "200" is reported.
    for (int n : needed) {
        if (n >= language.table.size())
            missing << QString::number(n);
    }
    if (!missing.isEmpty()) {
        language = qv::Language();
        return qv::Status::failure(u"The language file "_s + path + u" lacks the texts numbered "_s +
                                   missing.join(u", "_s) + u". Corvanta is shown in English."_s);
    }
    return {};
}

QString MasterDbPath(const ConsoleState& state)
{
    // Without NETDIR there is no path, rather than a bare name resolved elsewhere.
    if (state.NetDir.isEmpty())
        return {};
    return inFolder(netDirPath(state.NetDir), state.MasterDbName);
}

qv::SiteDatabases siteDatabases(const ConsoleState& state)
{
    return qv::SiteDatabases::inNetwork(netDirPath(state.NetDir), state.MasterDbName);
}

bool upgradeUserDatabaseIfNeeded(const QString& netDir, const QString& masterDbName, QString* markerRefused)
{
    const QString folder = netDirPath(netDir);
    if (folder.isEmpty())
        return false;
    const qv::NameLook marker = qv::lookAtName(inFolder(folder, qv::MasterUpgradeMarker));
    // The marker is a file, so the upgrade was already done; the database is not touched.
    if (marker.file())
        return false;
    if (!marker.nothing() && markerRefused)
        *markerRefused = marker.said() + u", not the file that marks the user database as upgraded: the "_s
                                         u"upgrade is tried at every start until that name holds the marker."_s;
    // A failure shows nothing: the marker stays missing and the next start tries again.
    qv::upgradeUserDatabaseOnce(folder, masterDbName);
    // Returns true whenever the upgrade was tried, whether it worked or not.
    return true;
}

LaunchAvailability launchAvailability(const QString& programDir)
{
    LaunchAvailability a;
    a.analysisFrame = qv::programInFolder(programDir, qv::AnalysisProgram);
    const qv::NameLook noAnalysis = qv::lookAtName(inFolder(programDir, u"Pelax.NO"_s));
    // A folder or other non-file at Pelax.NO does not turn the launch off; it is only reported.
    if (!noAnalysis.file() && !noAnalysis.nothing())
        a.markerRefused = noAnalysis.said() +
                          u", not the file whose presence turns the analysis program's launch off; the launch is offered."_s;
    a.analysis = a.analysisFrame && !noAnalysis.file();
    a.builder = qv::programInFolder(programDir, qv::BuilderProgram);
    a.guide = qv::lookAtName(inFolder(programDir, u"AdminGuide/INDEX.HTM"_s)).file();
    return a;
}

QString alphaText(const QString& programDir, QString* unread)
{
    auto reader = qv::ListReader::openIfThere(inFolder(programDir, u"QVA.DLL"_s), qv::SettingsBound);
    if (!reader) {
        if (unread)
            *unread = qv::thenSentence(reader.error(), u"The about panel is shown without its version text."_s);
        return {};
    }
    // No QVA.DLL: an empty text and no message.
    if (!reader.value())
        return {};
    const auto field = reader.value()->nextText();
    // A file with no field gives an empty text.
    return field ? *field : QString();
}

QString startupFailureText(const QString& description, int errorNumber)
{
    // For example, "Timeout" and 53 end with "Error code:Timeout   ErrNum= 53".
    return u"Please check your network connection and try again. "_s + CR + CR + u"Error code:"_s +
           description + u"   ErrNum="_s + u' ' + QString::number(errorNumber);
}

} // namespace corvanta
