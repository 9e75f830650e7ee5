#pragma once

#include "DayBatch.h"
#include "HistoryLoader.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/NameLists.h"
#include "common/files/UserFolders.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace tessaron {

// The logs a unit loaded, and those it found loaded already (a day in the database, or a later
// log of a day its first log loaded).
struct UnitCounts
{
    int loaded = 0;
    int skipped = 0;
    int reloaded = 0; // of the logs loaded, those whose day was loaded before (they grew since)
};

// A unit of work of the job's transaction: a user-day of a log kind, or a note's new time (day 0).
// Its work decides inside the transaction what to write, so that it can be run again, as it is
// when its transaction met a reader at its commit.
struct KeptUnit
{
    int user = 0;
    int day = 0;
    qv::HistoryDayTable table = qv::HistoryDayTable::AlertSystem;
    QString name; // as the report lists it when the unit is lost: "user n, yyyymmdd (file)"
    std::function<qv::Expected<UnitCounts>()> work;
    UnitCounts counts; // what it did when it was kept
};

// What the passes of one loading run share.
struct LoadJob
{
    const LoadOptions& options;
    LoadProgress& progress;
    qv::Database& db;
    qv::HistoryWriter& history;
    qv::NameLookups& lookups;
    LoadReport& report;
    DayBatch& batch;
    QDate today;
    // NETDIR, held open for the job, from which each user's folder is opened for reading in turn.
    const qv::UserFolders& folders;
    // Each user's folder as the first pass found it (none kept for a missing one): the later passes
    // read it only while it is so.
    QHash<int, qv::FolderJudgement> judgedFolders{};
    // Why the job stopped before its end (the database file was found damaged, with the
    // engine's words in its details, or the job's claim on it was lost); ok while it goes on.
    qv::Status stopReason{};
    // The units the open transaction holds.
    QList<KeptUnit> kept{};
    // The status line as the passes set it, shown again after a wait for a lock.
    QString statusText{};
    // While units are redone, the lines and names they pass over were noted the first time.
    bool redoing = false;
    // DayBatch::generation() when the name lists were last read.
    int namesGeneration = 0;
    // The logs named in report.logsWithNulRuns: a log read twice (to compare, then to load) is named once.
    QSet<QString> nulRunsNamed{};
    // The listed logs that could not be read (each passed over and named).
    int logsNotRead = 0;
    // A thousand folder the first pass found read for no user: the refusal said of the folder
    // alone, and the user numbers read for no user by it.
    struct ThousandNotRead
    {
        QString refusal;
        QList<int> users;
    };
    // By their number (1000, 2000, ...): each judged once for the job, so that the folders of its
    // later users are not opened.
    std::map<int, ThousandNotRead> thousandsNotRead{};
    // Each thousand folder of the range as the job's openings found it, its state at the start
    // first: one that changed while the job ran has every roster user of it whose folder was not
    // read named.
    std::map<int, qv::ThousandLooks> thousandLooks{};
    // By their number: the users whose thousand folder was not there when the first pass opened
    // their folder (no folder of theirs was read).
    std::map<int, QList<int>> thousandMissing{};
    // The roster's users (user numbers of the rows that hold a user) when the job began; nullopt
    // when the user database could not be read.
    std::optional<QSet<int>> roster{};

    bool stopped() const { return !stopReason.ok(); }
    // After a failed step: when the database file turned out to be damaged, stops the job with
    // what failed and returns true.
    bool stopIfDamaged(const QString& failure);
    // Reports the day (or the user's days) named as failed, for the reason failure gives; the
    // engine's words in its details are kept once for the message's details.
    void failDay(const QString& name, const qv::Status& failure);
    // Notes a line passed over in a log.
    void skippedLines(int user, const QString& fileName, const QList<qv::SkippedLine>& lines);
    // The id of a name for a row: the lookup's, else `fallback` with the failure noted.
    QVariant idOf(qv::NameList list, const QString& name, int user, const QVariant& fallback);
    // Sets the status line.
    void say(const QString& text);

    // Runs one unit in a savepoint of the open transaction (begun when none is open, after a wait
    // while another program holds the lock): kept when its work succeeds, else rolled back alone
    // and reported as failed, the names it appended gone from the lists again. On a damaged file
    // the whole transaction is rolled back and the job stops.
    qv::Status runUnit(KeptUnit unit);
    // Commits the open transaction when it is due (or whenever one is open, with `always`), once
    // the job's claim on the database is found still held. When the commit meets a program that
    // reads the database, the transaction is rolled back, and after a pause its units are run again
    // with the readers kept out. When the commit fails, every unit it held is lost: each is
    // reported as failed.
    void commitUnits(bool always);
    // Reports every kept unit as failed with `failure` and forgets them.
    void loseKept(const qv::Status& failure);

    // Runs `attempt` until it does not meet a lock that another connection holds, pausing between
    // tries with the wait on the status line, for at most options.lockWaitMs.
    qv::DbStatus waitForLock(const QString& waitingFor, const std::function<qv::DbStatus()>& attempt);
    // After a commit that met a reader: runs the units of the rolled-back transaction again in one
    // that keeps readers out, and commits it.
    qv::DbStatus redoAfterBusyCommit();
    // Whether the claim still holds; when not, stops the job.
    bool claimHolds();
};

// What the load of one log did.
struct LogRows
{
    bool marked = false; // it wrote rows to the table whose rows mark a day as loaded
    // Why it wrote nothing although it was read ("holds 40000 keyboard work minutes in one hour
    // (Key_Work_Mins), more than the history can hold"); empty when it was loaded.
    QString notLoaded;
};

// Writes the rows of one day's log, read already (its text and the marks of its runs of NUL bytes,
// see readUserLog), inside the walk's savepoint; a log it does not load writes nothing.
using DayLoad = std::function<qv::Expected<LogRows>(const qv::LogFileEntry& entry, const QByteArray& text,
                                                    const qv::NulMarks& marks)>;

// Walks one user's listed logs of one kind (listed through folder, and read through it) under the
// status text (for a user whose every log is to be loaded again, every day of theirs is loaded once
// it is over, and the user is then taken off that list): each log under the day placeLogs gives it, each day as dayFate decides from its
// logs and the notes of what was loaded. A day to load (all its logs that could be read, in order)
// is a unit of the job's transaction, which finds inside it that the day's notes are still as the
// walk read them, removes the rows those logs' earlier loads wrote (and the day's rows that no log
// wrote, kept from before the rows were noted), loads the logs and notes each with the rows it
// wrote. A log after one that wrote rows of markTable is left out as that day's, and noted. A log
// that cannot be read is passed over and named, and the other logs of its day are loaded; so is a
// log whose counts are more than the history can hold, noted so that it is named once. The
// progress is shown after every day. Stops at the first failure that finds the database file
// damaged. `load` is kept with the units, to be run again.
void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries, const DayLoad& load);

// Takes a user whose logs of the table's kind were all to be loaded again off that list (see
// qv::LogsToReloadTableName), in a unit of the job's transaction: every log of theirs still there was
// loaded, or there was none.
void doneReloading(LoadJob& job, int user, qv::HistoryDayTable table);

// A text for a column that refuses empty text: NULL when empty.
QVariant textOrNull(const QString& text);

} // namespace tessaron
