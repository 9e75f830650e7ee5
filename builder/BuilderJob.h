#pragma once

#include "BuilderFiles.h"
#include "HistoryLoader.h"
#include "JobClaim.h"
#include "JobFindings.h"
#include "LostHistory.h"
#include "NetworkMerge.h"
#include "common/Prompter.h"
#include "common/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaron {

// optUniverse: which users the job processes.
enum class Universe
{
    Full = 0,
    Range = 1,
    MultipleNetworks = 2,
};

// The message of the first range check that fails, nullopt when the range is sound. The checks
// take the leading numeric value of each text (none counts as 0).
std::optional<QString> RangeCheckMessage(const QString& startText, const QString& endText);

// NETDIR in local form, ending with '/', or a message naming the setting when it is not set or
// names no existing folder. setting is the cleaned value of [MAIN] NETDIR, iniPath the file.
qv::Expected<QString> NetDirFolder(const QString& setting, const QString& iniPath);

struct JobRequest
{
    QString netDir;     // NETDIR, local form, ending with '/'
    QString programDir; // ending with '/': the second copy of UPDATED.DAT goes here (none when empty)
    Universe universe = Universe::Full;
    QString startText; // the range, read when universe is Range
    QString endText;
    bool createFresh = true;      // optFresh(0)
    bool createOnly = false;      // chkMultCreateOnly
    bool updateMaster = true;     // chkMaster
    QList<NetworkEntry> networks; // Networks.Lst as read at start
    int keyCodeLimit = qv::DefaultKeyCodeLimit;
    bool useAppNames = true;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The claim that keeps other jobs on the same history database away (tests shorten it).
    ClaimTimes claimTimes;
    // The loading of the history (tests put in their own).
    std::function<qv::Expected<LoadReport>(const LoadOptions&, LoadProgress&)> load = LoadHistoryDatabase;

    bool mergesNetworks() const { return universe == Universe::MultipleNetworks && createFresh; }
    // "Only Create" with the update: the job ends before it creates or changes anything.
    bool changesNothing() const { return createOnly && !createFresh; }
    // The range's first and last user number: the whole numbers of its texts, rounded half to even.
    int firstUser() const;
    int lastUser() const;
    // The databases of the network the job works on.
    qv::SiteDatabases site() const;
};

// What the confirmation of a fresh create asks. A merge names the folder it empties; any other
// fresh create says what the history holds that the new database cannot get back (lost) and, with
// a range of users, that the users outside it are left out until a job loads them.
QString ConfirmationText(const JobRequest& request, const LostHistory& lost);

struct JobResult
{
    enum class Outcome
    {
        Failed,  // a step failed: error says which; nothing after it ran
        Created, // "Only Create": the job ended after the creation
        Updated, // the history was loaded
    };
    Outcome outcome = Outcome::Failed;
    QString error;
    // Another component's words on the failure (the database engine's diagnostic of a damaged
    // file), shown in the message's details only; empty for none.
    QString errorDetails;
    MergeReport merge;
    LoadReport load;
    QStringList userDefsFailures;
    QStringList stampErrors; // why each UPDATED.DAT that could not be written was not (NETDIR's first)

    // A job that ran to its end with nothing left out; only such a job writes UPDATED.DAT.
    bool completed() const;
    // The status line's text at the end of the job.
    QString finalStatus() const;
    // What the user should be told beyond the status line (failed days, users left out, the
    // failed step, each stamp not written), in the order it is told, with the engine's own words on
    // the failed step and on the failed days where their messages give the system's reason instead.
    // Every door to the job tells it with TellFindings.
    JobFindings findings() const;
    // The closing box's text of the findings, or empty.
    QString problemMessage() const;
    // What the box's details show; empty for none.
    QString problemDetails() const;
    // The box's kind: Critical for a failed job, Exclamation for one that left something out or
    // could not write its stamp or check note, else Information.
    qv::PromptKind problemKind() const;
};

// The checks a job makes before anything is changed, on what the chosen job needs: NETDIR exists;
// TALYDATA.MDB and MASTER.MDB there are files of their own (neither is another of the site's
// databases under another name, which the job's writes would change); MASTER.MDB opens for
// writing with its Users table readable (a merge instead: its list is sound and every listed
// network's MASTER.MDB opens with its Users readable); an update finds TALYDATA.MDB there, opening
// for writing and holding a history database's table. A failure names the file and the reason
// and ends "Nothing was changed.".
qv::Status CheckJob(const JobRequest& request);

// The job of the Execute button, in order: the checks of CheckJob, the claim on the history
// database (the job stops, having written nothing, while another job holds it, and stops writing
// when the claim is taken over from it; a folder that cannot be written is named before anything
// else), the checks again under the claim, the merge (multiple networks with a fresh create),
// the creation of TALYDATA.MDB (fresh create), the end for "Only Create", the upgrade of the user
// database, the import of UserDefs.Prn (chkMaster), the upgrade of a history file of an earlier
// version (UpgradeHistoryFile), the loading of the history and, for a completed job, UPDATED.DAT in
// NETDIR and then in the program folder. Every door to a job runs it: Tessaron's window and the
// command-line loader.
JobResult RunBuilderJob(const JobRequest& request, LoadProgress& progress);

} // namespace tessaron
