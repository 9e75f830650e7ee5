#include "ConsoleState.h"
#include "common/files/FolderWalk.h"

#include "common/Database.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/ListInput.h"
#include "common/files/Paths.h"
#include "common/Strings.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

const QChar CR = QChar(13);

QString inFolder(const QString& folder, const QString& name)
{
    return qv::resolvePath(folder + name);
}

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
    QString unread;
    files.IniDir = qv::iniFolder(programDir, fallbackIniDir, &unread);
    if (!unread.isEmpty())
        files.warnings << unread;

    const QString alt = inFolder(programDir, u"MASTER.ALT"_s);
    if (qv::fileExists(alt)) {
        const auto line = qv::readFirstLine(alt, qv::SettingsBound);
        if (!line)
            files.warnings << line.error() + u" The user database is "_s + files.MasterDbName + u"."_s;
        else if (isPlainFileName(*line))
            files.MasterDbName = *line;
        else if (!line->isEmpty())
            files.warnings << u"MASTER.ALT names \""_s + *line +
                                  u"\", which is not a plain file name; the user database is "_s +
                                  files.MasterDbName + u"."_s;
    }

    const QString marker = inFolder(programDir, u"Restore.CVT"_s);
    if (qv::fileExists(marker))
        QFile::remove(marker);
    return files;
}

qv::Expected<QString> readNetDir(const QString& qvnetIniPath)
{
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
    const qv::Expected<QString> named = qv::LoadLanguageName(qvnetIniPath);
    QString code = named ? *named : QString();
    const QString set = inFolder(netDirPath(netDir), u"LANGUAGE.SET"_s);
    if (!netDir.isEmpty() && qv::fileExists(set, true)) {
        // LANGUAGE.SET decides, whatever QVNET.INI held.
        const auto line = qv::readFirstLine(set, qv::SettingsBound);
        code = line ? qv::StripNull(*line) : QString();
        if (!line && unread)
            *unread = line.error() + u" Corvanta is shown in English."_s;
    } else if (!named && unread) {
        *unread = named.error() + u" Corvanta is shown in English."_s;
    }
    return acceptedLanguageCode(code);
}

qv::Status loadConsoleLanguage(qv::Language& language, const QString& programDir, const QString& code,
                               const QList<int>& needed)
{
    language.code = acceptedLanguageCode(code);
    if (!language.active())
        return {};
    const QString path = inFolder(programDir, u"Center."_s + language.code);
    const qv::Status loaded = qv::LoadLanguageFile(language, path);
    if (!loaded) {
        language = qv::Language();
        return qv::Status::failure(u"The language file "_s + path + u" could not be read ("_s +
                                   loaded.error() + u"). Corvanta is shown in English."_s);
    }
    QStringList missing;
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
    if (state.NetDir.isEmpty())
        return {};
    return inFolder(netDirPath(state.NetDir), state.MasterDbName);
}

qv::SiteDatabases siteDatabases(const ConsoleState& state)
{
    return qv::SiteDatabases::inNetwork(netDirPath(state.NetDir), state.MasterDbName);
}

bool upgradeUserDatabaseIfNeeded(const QString& netDir, const QString& masterDbName)
{
    const QString folder = netDirPath(netDir);
    if (folder.isEmpty() || qv::fileExists(inFolder(folder, qv::MasterUpgradeMarker), true))
        return false;
    // A failure shows nothing: the marker stays missing and the next start tries again.
    qv::upgradeUserDatabaseOnce(folder, masterDbName);
    return true;
}

LaunchAvailability launchAvailability(const QString& programDir)
{
    LaunchAvailability a;
    a.analysisFrame = qv::fileExists(inFolder(programDir, u"pellaxis"_s));
    a.analysis = a.analysisFrame && !qv::fileExists(inFolder(programDir, u"Pelax.NO"_s));
    a.builder = qv::fileExists(inFolder(programDir, u"tessaron"_s));
    a.guide = qv::fileExists(inFolder(programDir, u"AdminGuide/INDEX.HTM"_s));
    return a;
}

QString alphaText(const QString& programDir, QString* unread)
{
    const QString path = inFolder(programDir, u"QVA.DLL"_s);
    if (!qv::fileExists(path))
        return {};
    auto reader = qv::ListReader::open(path, qv::SettingsBound);
    if (!reader) {
        if (unread)
            *unread = reader.error();
        return {};
    }
    const auto field = reader.value().nextText();
    return field ? *field : QString();
}

QString startupFailureText(const QString& description, int errorNumber)
{
    return u"Please check your network connection and try again. "_s + CR + CR + u"Error code:"_s +
           description + u"   ErrNum="_s + u' ' + QString::number(errorNumber);
}

} // namespace corvanta
