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

// Reads IniDir (INIPATH.TXT of the program folder, no fallback) and NetDir into state. Fails with
// the message the program ends its start with: an INIPATH.TXT that is there and cannot be read (no
// other QVNET.INI is read in its place), or a QVNET.INI that is there and cannot be read, each
// named in the reader's words (with its size and the bound when it is too large); NetDir is then
// empty.
qv::Status readNetworkFolders(ProgramState& state, const QString& programDir);
// Whether NETDIR holds TALYDATA.MDB (hidden files count): true, false when nothing stands at the
// name, or a failure naming what stands there instead, with the message the program ends with.
qv::Expected<bool> historyDatabaseExists(const ProgramState& state);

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

// The first logo file: NETDIR's Logo.Bmp, Logo.Gif, then the program folder's. A name that holds
// something else (a folder, a named pipe, a link that leads nowhere or, in NETDIR, any link) is
// passed over and said in *refused, with what the reports do without it.
QString findDefaultLogo(const ProgramState& state, const QString& programDir, QStringList* refused = nullptr);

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
