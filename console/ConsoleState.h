#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/files/SaveTarget.h"

#include <QString>
#include <QStringList>

namespace corvanta {

// The console's module state: one instance lives as long as the program.
struct ConsoleState
{
    QString IniDir;         // folder of QVNET.INI, ends with '/' (or empty)
    QString NetDir;         // NETDIR as QVNET.INI holds it
    QString CurrentIniPath; // the file ReadIniValue / WriteIniValue work on
    QString ProfilePath;    // the file ReadProfileValue / WriteProfileValue work on
    QString MasterDbName = QStringLiteral("Master.Mdb");
    QString ProductTitle = QStringLiteral("Corvanta");
    QString SplashText = QStringLiteral("Loading Corvanta...");
    qv::Language language; // LanguageCode, LanguageFont, LanguageTitle, LanguageTable
    QString NotesFilePath;
    int UserSlotCount = 0;
    int UserSortColumn = 0;
    QString UserSortOrder;  // "", " DESC" or " ASC"
    QString CurrentUserDir; // UserDirPath of the current user, stored form
    QString FoundUserDir;
    int DiskOpMode = 0;
    int DiskOpScopeAnswer = 0;
    bool SettingsChanged = false;
    bool LoadingSettings = false;

    // IniDir + "QVNET.INI", where CurrentIniPath rests between a settings load and save.
    QString qvnetIniPath() const;
};

// The steps of the program entry that run before anything is shown, with their own folder
// names so tests can run them on a temporary program folder.
struct StartupFiles
{
    QString IniDir;
    QString MasterDbName = QStringLiteral("Master.Mdb");
    QStringList warnings; // what was ignored, for the window to show
    QString iniPathRefused; // an INIPATH.TXT that is there and was refused: the start ends saying this
};
// INIPATH.TXT (else, when nothing stands at that name, the fallback folder), MASTER.ALT (a plain
// file name only), and the stale restore marker Restore.CVT deleted. A MASTER.ALT that is there
// but cannot be read (one over its bound too) is named in a warning; an INIPATH.TXT so refused
// ends the start (iniPathRefused).
StartupFiles readStartupFiles(const QString& programDir, const QString& fallbackIniDir);

// NETDIR from QVNET.INI, cleaned by StripNullAndColon; empty when missing. A QVNET.INI that is
// there and cannot be read (over its bound, not a file, not readable) is refused, naming it.
qv::Expected<QString> readNetDir(const QString& qvnetIniPath);

// NETDIR as the file system takes it: '\' as '/', ending with '/'; empty stays empty.
QString netDirPath(const QString& netDir);

// A language code as the console accepts it: exactly three letters; anything else is "".
QString acceptedLanguageCode(const QString& code);

// The code the main window uses: [MAIN] LANGUAGE, replaced by the first line of NETDIR's
// LANGUAGE.SET when that file exists; both pass the three-letter test. A QVNET.INI or LANGUAGE.SET
// that cannot be read (one over its bound too) gives no code, and *unread says why.
QString mainWindowLanguageCode(const QString& qvnetIniPath, const QString& netDir, QString* unread = nullptr);

// Loads Center.<code> from the program folder into state.language. A missing file, or one that
// lacks any of the numbered texts in `needed`, leaves the console in English and returns a
// warning to show. An empty code loads nothing.
qv::Status loadConsoleLanguage(qv::Language& language, const QString& programDir, const QString& code,
                               const QList<int>& needed);

// The user database the console opens: always NETDIR + MasterDbName (local form).
QString MasterDbPath(const ConsoleState& state);
// The network's databases, which no save dialog of the console may write over: the user
// database of MasterDbPath and the others in and beside NETDIR.
qv::SiteDatabases siteDatabases(const ConsoleState& state);

// The schema upgrade once per network: unless Master.V50 in NETDIR is a file (hidden files count),
// UpdateDB runs on the database and the marker is created only when the database then has the
// upgrade columns and the three id lists. Returns whether the upgrade ran. Something at the
// marker's name that is no file (a folder, a link) is said in *markerRefused: the upgrade runs at
// every start while it stands there.
bool upgradeUserDatabaseIfNeeded(const QString& netDir, const QString& masterDbName,
                                 QString* markerRefused = nullptr);

// What the program folder offers the launch tab.
struct LaunchAvailability
{
    bool analysis = false;      // pellaxis present and no Pelax.NO
    bool analysisFrame = false; // pellaxis present
    bool builder = false;       // tessaron present
    bool guide = false;         // AdminGuide/INDEX.HTM present
    QString markerRefused;      // what stands at Pelax.NO when it is there and no file, said
};
LaunchAvailability launchAvailability(const QString& programDir);

// The first field of QVA.DLL, shown on the about tab; empty when the file is missing or empty,
// and when it cannot be read (one over its bound too), which *unread then says.
QString alphaText(const QString& programDir, QString* unread = nullptr);

// The message of the start-up failure path.
QString startupFailureText(const QString& description, int errorNumber);

} // namespace corvanta
