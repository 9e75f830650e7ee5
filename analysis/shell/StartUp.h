#pragma once

#include "ShellState.h"
#include "common/AppContext.h"
#include "common/Result.h"
#include "common/files/SaveTarget.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace pellaxis {

inline const QString HistoryDatabaseName = QStringLiteral("TALYDATA.MDB");

// The message shown when NETDIR holds no history database (never translated; CR breaks lines).
QString historyDatabaseMessage(const QString& netDir);
// The message when the builder then cannot be started.
QString builderNotStartedMessage(const QString& programDir, const QString& reason);
// Without a history database the builder starts in this program's place: says so, starts it and
// says when it could not be started. False then: nothing took the program's place.
bool handOverToBuilder(const qv::AppContext& context, const QString& netDir);

// Reads IniDir (INIPATH.TXT of the program folder, no fallback) and NetDir into state. *iniPathUnread,
// when given, says why an INIPATH.TXT that is there was not read (one over its bound too), for the
// program to show; empty when it was read or is missing. Fails, naming the file (and its size and
// the bound when it is too large), when QVNET.INI is there and cannot be read; NetDir is then empty.
qv::Status readNetworkFolders(ProgramState& state, const QString& programDir, QString* iniPathUnread = nullptr);
// Whether NETDIR holds TALYDATA.MDB (hidden files count).
bool historyDatabaseExists(const ProgramState& state);

// NETDIR's user database; a MASTER.MDB in the working folder is never used.
QString masterDatabasePath(const ProgramState& state);
// The databases the program opens (the user, history, survey and posture databases), which no
// save dialog may write over.
qv::SiteDatabases siteDatabases(const ProgramState& state);

// [MAIN] USERCOMPANY; a missing key reads as empty (never as "Not Used"). A QVNET.INI that cannot
// be read is refused, naming it.
qv::Expected<QString> readReportCompany(const ProgramState& state);
// [MAIN] LASTUSER, blanks removed; empty when missing; refused as readReportCompany is.
qv::Expected<QString> readLastUser(const ProgramState& state);

// The first existing logo file: NETDIR's Logo.Bmp, Logo.Gif, then the program folder's.
QString findDefaultLogo(const ProgramState& state, const QString& programDir);

// The language of the program: [MAIN] LANGUAGE and Pelax.<code> of the program folder. On a
// missing or broken file the language stays English and the warning (naming the file, and the
// line of a broken one) is returned.
qv::Status loadProgramLanguage(ProgramState& state, const QString& programDir);

// The entries of listDataItems(0) and listDataItems(1), always English.
const QStringList& MinuteDataItems();
const QStringList& SummaryDataItems();

// The start-up busy texts (each without a progress bar).
QString loadingBusyText(const ProgramState& state);
QString connectingBusyText(const ProgramState& state);
QString ergonomicDataBusyText(const ProgramState& state);

} // namespace pellaxis
