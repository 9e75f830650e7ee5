#pragma once

#include "common/HourEntries.h"
#include "common/Language.h"
#include "common/Result.h"
#include "common/files/SaveTarget.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexlor {

// The verifier's designed caption; a user's name follows it in network mode.
inline const QString ProgramTitle = QStringLiteral("Dalvento Vexlor");
// The title of the status window.
inline const QString StatusTitle = QStringLiteral("Dalvento Log File Vexlor");
// The verifier's language files: Vexlr.<code> in the program folder.
inline const QString LanguageFileStem = QStringLiteral("Vexlr");
// The window's settings, kept in the program folder.
inline const QString SettingsFileName = QStringLiteral("Vexlor.SET");

// What the verifier reads once at start-up.
struct NetworkSetup
{
    QString IniDir;           // first line of INIPATH.TXT, ends with a separator; empty without it
    QString NetDir;           // [MAIN] NETDIR as stored; empty in stand-alone mode
    bool NetworkMode = false; // the console's executable lies in the program folder

    // NetDir as a folder of the file system ('/' separators, ending with '/').
    QString netFolder() const;
    // The QVNET.INI the verifier reads and writes.
    QString qvnetIniPath() const;
};

// The site's databases (none in stand-alone mode): the verifier reads MASTER.MDB of NETDIR.
qv::SiteDatabases siteDatabases(const NetworkSetup& network);

// Network mode: the console's executable lies in the program folder (found without regard to
// letter case).
bool isNetworkMode(const QString& programDir);

// IniDir and the mode; in network mode NETDIR too. Fails with the message that gives the reason:
// an INIPATH.TXT that is there and cannot be read (no other QVNET.INI is read in its place) and a
// QVNET.INI that cannot be read are said alone, as no folder is known to name; NETDIR missing from
// it is the start-up failure message naming "Not Used".
qv::Expected<NetworkSetup> readNetworkSetup(const QString& programDir);

// The start-up failure message (never translated; CR breaks lines): "Cannot find network at: "
// and the folder, then the advice to check the network connection, or reason where the failure
// has another.
QString networkFailureMessage(const QString& netDir);
QString networkFailureMessage(const QString& netDir, const QString& reason);

// [MAIN] LANGUAGE and Vexlr.<code> of the program folder. On a file that cannot be used (see
// qv::loadLanguageFor) the language stays English and the warning (naming the file) comes with it.
using LanguageChoice = qv::ProgramLanguage;
LanguageChoice loadVerifierLanguage(const QString& programDir, const QString& qvnetIniPath);

// [MAIN] USERCOMPANY and LASTUSER; a missing key reads as empty.
qv::Expected<QString> readCurrentCompany(const QString& qvnetIniPath);
qv::Expected<QString> readLastUser(const QString& qvnetIniPath);

// The title line of the status window: the verifier's title and a notice ending in the year.
QString statusTitleLine(const QDate& today);
// "Loading last settings, please wait..." (text 58) with the mark that hides the gauge.
QString loadingSettingsText(const qv::Language& language);

// The report grid's texts before any report: row 2 and row 4 of column 2.
QString noReportYetText(const qv::Language& language, bool networkMode);
QString noReportYetHint(const qv::Language& language);

// The hour lists: "From" 12 am to 11 pm (hours 0 to 23, qv::fromHourEntries), "To" the same and
// the midnight that ends the day (hour 24), and their preselected positions.
using qv::fromHourEntries;
QStringList toHourEntries(const QString& timeFormat);
inline constexpr int FromListTop = 8;
inline constexpr int FromListSelected = 9;
inline constexpr int ToListTop = 16;
inline constexpr int ToListSelected = 17;

// The check of the detail report's hours: the message when the "From" hour equals or follows
// the "To" hour (texts 48, 49 and 50 with a language), else nothing.
std::optional<QString> hourRangeProblem(const QString& fromEntry, const QString& toEntry,
                                        const qv::Language& language);

} // namespace vexlor
