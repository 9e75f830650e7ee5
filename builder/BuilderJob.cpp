/*
 * Runs one builder job from a JobRequest and reports it as a JobResult. RunBuilderJob wraps
 * runSteps, which checks the request, takes the job claim and checks again. It then merges
 * networks, creates the history database, alters and optionally updates the user database,
 * upgrades the history file and loads the logs, in that order. It writes the UPDATED.DAT copies
 * only when the load completed. The claim is checked again between writing steps, and a lost claim
 * ends the job as failed. JobResult's methods turn the collected lists into a status line, a
 * prompt kind and the findings box.
 */
#include "BuilderJob.h"

#include "JobChecks.h"
#include "JobStart.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/MasterUpgrade.h"
#include "common/Numbers.h"
#include "common/files/Paths.h"
#include "common/UserDatabase.h"

#include <algorithm>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// Paragraphs are joined with two of these, so a blank line separates them.
const QChar Cr = QChar(13);

// A list under its heading, of which a box shows the first few lines, then how many more there are.
JobFinding firstFew(const QString& heading, const QStringList& lines, qsizetype total = -1)
{
    // A total of -1 is passed on to ListFinding unchanged; callers pass a total only when the list
    // holds fewer lines than there were.
    return ListFinding(heading, lines, total);
}

QString boxed(const JobFinding& finding)
{
    // Renders one finding as box text alone, so it can be placed inside the confirmation text.
    return TellFindings({{finding}, {}}, FindingsDoor::ClosingBox).text;
}

// The whole number of a range text, rounded half to even as the loading job takes it.
int rangeNumber(const QString& text)
{
    // A text whose value toInt32 rejects gives 0, which RangeCheckMessage would already have
    // refused as below 1.
    return qv::toInt32(qv::Val(text)).value_or(0);
}

qv::Expected<int> userSlotCount(const QString& netDir)
{
    // Opened read-only; the highest user number is used as the job's user slot count.
    auto users = qv::UserDatabase::open(netDir + qv::MasterDbFileName, qv::Database::Access::ReadOnly);
    if (!users)
        return users.status();
    return users.value().highestUserNumber();
}

JobResult failed(JobResult result, const QString& step, const qv::Status& failure)
{
    // Keeps whatever the result already holds, such as merge results, and puts the step's name
    // before the error.
    result.outcome = JobResult::Outcome::Failed;
    result.error = step + u": "_s + failure.error();
    result.errorDetails = failure.details();
    return result;
}

JobResult runSteps(const JobRequest& request, LoadProgress& progress)
{
    const qv::WholeCheckProgress checking(wholeCheckShownAs(progress));
    JobResult result;
    // Nothing is changed, the claim included, before the job knows that it can run. A folder that
    // cannot be written is named as the claim names it.
    if (const qv::Status writable =
            qv::folderExists(request.netDir) ? CheckClaimFolder(request.netDir) : qv::Status();
        !writable) {
        result.error = writable.error();
        return result;
    }
    // A missing NETDIR passes the check above and is reported here by CheckJob's first test.
    if (const qv::Status checked = CheckJob(request); !checked)
        return failed(result, u"Checking the job"_s, checked);

    // One job at a time changes the history database, whatever machine runs it; the claim is
    // held to the end of the job and asked again before every step that writes.
    auto claim = JobClaim::take(request.netDir, QDateTime::currentDateTime(), request.claimTimes,
                                [&progress](const QString& text) { progress.status(text); });
    // A claim that cannot be taken returns its error as it stands, without a step name.
    if (!claim) {
        result.error = claim.error();
        return result;
    }
    // What was checked may have changed while the claim was taken (another job's end).
    if (const qv::Status checked = CheckJob(request); !checked)
        return failed(result, u"Checking the job"_s, checked);
    // Copies the result so far, marks it Failed with the claim's error, and returns nullopt while
    // the claim is still held.
    const auto claimLost = [&claim, &result]() -> std::optional<JobResult> {
        if (const qv::Status held = claim.value()->check(); !held) {
            JobResult lost = result;
            lost.outcome = JobResult::Outcome::Failed;
            lost.error = held.error();
            return lost;
        }
        return std::nullopt;
    };

    // The merge runs first, before any history database is created.
    if (request.mergesNetworks()) {
        auto merged = MergeNetworks(request.netDir, request.networks, progress);
        if (!merged)
            return failed(result, u"Merging the networks"_s, merged.status());
        result.merge = *merged;
    }
    if (auto lost = claimLost())
        return *lost;
    // Progress bars are reset to 0 before the history database is created afresh.
    if (request.createFresh) {
        progress.status(u"Creating new database."_s);
        progress.executeProgress(0);
        progress.databaseProgress(0);
        if (const qv::Status created = qv::CreateHistoryDatabase(request.netDir + qv::HistoryDbFileName);
            !created)
            return failed(result, u"Creating the history database"_s, created);
    }
    // A create-only job ends here with outcome Created, before the user database is read or
    // changed.
    if (request.createOnly) {
        result.outcome = JobResult::Outcome::Created;
        return result;
    }
    // Read after any merge, so the slot count is that of the database the merge left.
    const auto slots = userSlotCount(request.netDir);
    if (!slots)
        return failed(result, u"Reading the user database"_s, slots.status());

    if (auto lost = claimLost())
        return *lost;
    progress.status(u"Altering Master database."_s);
    // The user database is altered on every job that gets this far. Importing UserDefs.Prn happens
    // only when updateMaster is set.
    if (const qv::Status altered = qv::ModifyMasterDatabase(request.netDir); !altered)
        return failed(result, u"Altering the user database"_s, altered);
    if (request.updateMaster) {
        progress.status(u"Updating Master database."_s);
        auto imported = qv::UpdateMasterDatabase(request.netDir);
        if (!imported)
            return failed(result, u"Importing UserDefs.Prn"_s, imported.status());
        // Records that could not be stored are kept for the findings; they do not stop the job.
        result.userDefsFailures = imported->failures;
    }

    if (auto lost = claimLost())
        return *lost;
    if (const qv::Status upgraded = UpgradeHistoryFile(request.netDir, progress); !upgraded)
        return failed(result, u"Upgrading the history database"_s, upgraded);

    LoadOptions options;
    options.netDir = request.netDir;
    // Only a Range job limits the users. Full universe and multiple networks both load every user.
    options.allUsers = request.universe != Universe::Range;
    options.firstUser = request.firstUser();
    options.lastUser = request.lastUser();
    options.userSlotCount = *slots;
    options.keyCodeLimit = request.keyCodeLimit;
    options.useAppNames = request.useAppNames;
    options.today = request.now().date();
    // Lets the load check the claim itself. It captures claim by reference, which stays valid
    // because the load runs inside runSteps.
    options.claimCheck = [&claim] { return claim.value()->check(); };
    auto loaded = request.load(options, progress);
    if (!loaded)
        return failed(result, u"Loading the history database"_s, loaded.status());
    result.load = *loaded;
    // Updated even when the load met problems; completed() decides whether the stamps are written.
    result.outcome = JobResult::Outcome::Updated;

    if (auto lost = claimLost())
        return *lost;
    if (result.completed()) {
        // Each copy takes its own time, NETDIR's first; a job without a program folder writes NETDIR's.
        QList<qv::Status> written{
            WriteUpdatedStamp(request.netDir + UpdatedStampFileName, request.now(), request.site())};
        // The program folder's copy uses the overload without the site's databases.
        if (!request.programDir.isEmpty())
            written << WriteUpdatedStamp(request.programDir + UpdatedStampFileName, request.now());
        // A stamp that cannot be written is recorded; the job still counts as updated.
        for (const qv::Status& stamp : std::as_const(written)) {
            if (!stamp)
                result.stampErrors << stamp.error();
        }
    }
    return result;
}

} // namespace

std::optional<QString> RangeCheckMessage(const QString& startText, const QString& endText)
{
    const double start = qv::Val(startText);
    const double end = qv::Val(endText);
    // The checks run in order and the first one hit is returned. For example, "0" and "5" give the
    // first message, and "7" and "3" give the third.
    if (start < 1)
        return u"You have selected a starting record number of less than 1.  Please change the starting "
               u"record "
               "number and try again."_s;
    if (end < 1)
        return u"You have selected an ending record number of less than 1.  Please change the ending record "
               "number and try again."_s;
    if (end < start)
        return u"You have selected a starting record number greater than the ending record number.  Please "
               "change the either number and try again."_s;
    return std::nullopt;
}

qv::Expected<QString> NetDirFolder(const QString& setting, const QString& iniPath)
{
    // Blanks only, or text starting with IniFile::NotUsed in any case, count as unset.
    if (setting.trimmed().isEmpty() || setting.startsWith(qv::IniFile::NotUsed, Qt::CaseInsensitive))
        return qv::Expected<QString>::failure(
            u"The network folder is not set: [MAIN] NETDIR in %1 has no value. Nothing was changed."_s.arg(
                iniPath));
    const QString folder = LocalFolder(setting);
    if (!qv::folderExists(folder))
        return qv::Expected<QString>::failure(
            u"The network folder %1 set in [MAIN] NETDIR of %2 does not exist. Nothing was changed."_s.arg(
                setting, iniPath));
    // LocalFolder's trailing slash is dropped before resolvePath and added back after it.
    return QString(qv::resolvePath(folder.chopped(1)) + u'/');
}

QString ConfirmationText(const JobRequest& request, const LostHistory& lost)
{
    QStringList paragraphs{
        u"You have selected to create a new database.  This will erase the current database, if one exists."_s};
    // A merge shows its deletion warning instead of the lost-history and range paragraphs.
    if (request.mergesNetworks()) {
        paragraphs
            << u"Merging the networks first deletes everything in %1 except Networks.Lst: the user "
               "database, the group files, every user folder with its logs, and all other files there."_s.arg(
                   request.netDir);
    } else {
        // When the history could not be read, the day count is not shown at all.
        if (!lost.unreadable.isEmpty())
            paragraphs
                << u"The history could not be read to count the user-days whose logs are no longer in the "
                   "user folders (archived or removed), which a fresh database cannot get back: "_s +
                       lost.unreadable;
        else if (lost.userDays > 0)
            paragraphs << u"The history holds %1 user-day(s) whose logs are no longer in the user folders "
                          "(archived or removed); a fresh database cannot get them back."_s.arg(
                              lost.userDays);
        if (!lost.foldersNotRead.isEmpty())
            paragraphs << boxed(firstFew(
                u"%1 folder(s) are read for no user: their users' days are not counted, and "
                u"a fresh database does not load them."_s.arg(lost.foldersNotRead.size()),
                lost.foldersNotRead));
        if (request.universe == Universe::Range)
            paragraphs
                << u"Only users %1 to %2 are loaded into the fresh database; the users outside that range "
                   "are left out until a job loads them."_s.arg(request.firstUser())
                       .arg(request.lastUser());
    }
    paragraphs << u"Do you wish to proceeed?"_s;
    // Joined with two carriage returns; the question always comes last.
    return paragraphs.join(QString(Cr) + Cr);
}

bool JobResult::completed() const
{
    // True only when the job did not fail and every problem list is empty. Stamp errors, the
    // check-note error, merge notices and the informational load lists do not count.
    return outcome != Outcome::Failed && load.failedDays.isEmpty() && load.foldersNotRead.isEmpty() &&
           load.thousandFoldersNotRead.isEmpty() && load.foldersChanged.isEmpty() && merge.problems.isEmpty() &&
           userDefsFailures.isEmpty();
}

QString JobResult::finalStatus() const
{
    // Updated takes the last case, which only breaks, and goes on to the problem summary below.
    switch (outcome) {
    case Outcome::Failed:
        return u"Job failed. "_s + error;
    case Outcome::Created:
        return u"Database Created."_s;
    case Outcome::Updated:
        break;
    }
    if (completed())
        return u"Database Updated."_s;
    // Problems are named in a fixed order, each with its count, separated by commas.
    QStringList parts;
    if (!load.failedDays.isEmpty())
        parts << u"%1 day(s) not loaded"_s.arg(load.failedDays.size());
    if (!load.foldersNotRead.isEmpty())
        parts << u"%1 user folder(s) read for no user"_s.arg(load.foldersNotRead.size());
    if (!load.thousandFoldersNotRead.isEmpty())
        parts << u"%1 thousand folder(s) read for no user"_s.arg(load.thousandFoldersNotRead.size());
    if (!load.foldersChanged.isEmpty())
        parts << u"%1 user folder(s) changed while read"_s.arg(load.foldersChanged.size());
    if (!merge.problems.isEmpty())
        parts << u"%1 merge problem(s)"_s.arg(merge.problems.size());
    if (!userDefsFailures.isEmpty())
        parts << u"%1 UserDefs.Prn record(s) not stored"_s.arg(userDefsFailures.size());
    return u"Database Updated with problems: "_s + parts.join(u", "_s) + u'.';
}

qv::PromptKind JobResult::problemKind() const
{
    // A completed job whose stamp or check note failed is still an Exclamation, not Information.
    if (outcome == Outcome::Failed)
        return qv::PromptKind::Critical;
    if (!completed() || !stampErrors.isEmpty() || !load.checkNoteError.isEmpty())
        return qv::PromptKind::Exclamation;
    return qv::PromptKind::Information;
}

JobFindings JobResult::findings() const
{
    JobFindings found;
    QList<JobFinding>& paragraphs = found.findings;
    // Paragraphs come in a fixed order, starting with the job's own error when it failed.
    if (outcome == Outcome::Failed)
        paragraphs << ListFinding(u"The job stopped. "_s + error, {});
    if (!merge.problems.isEmpty())
        paragraphs << firstFew(u"The merge met %1 problem(s):"_s.arg(merge.problems.size()), merge.problems);
    if (!merge.notices.isEmpty())
        paragraphs << firstFew(u"%1 merged user(s) are not in the group files:"_s.arg(merge.notices.size()),
                               merge.notices);
    if (!userDefsFailures.isEmpty())
        paragraphs << firstFew(
            u"%1 record(s) of UserDefs.Prn could not be stored:"_s.arg(userDefsFailures.size()),
            userDefsFailures);
    if (!load.failedDays.isEmpty())
        paragraphs << firstFew(
            u"%1 day(s) could not be loaded into the history database:"_s.arg(load.failedDays.size()),
            load.failedDays);
    if (!load.foldersNotRead.isEmpty())
        paragraphs << firstFew(u"%1 user folder(s) are read for no user; their logs were not loaded:"_s.arg(
                                   load.foldersNotRead.size()),
                               load.foldersNotRead);
    if (!load.thousandFoldersNotRead.isEmpty())
        paragraphs << firstFew(u"%1 thousand folder(s) are read for no user; the logs of the users whose folders "
                               u"lie in them were not loaded:"_s.arg(load.thousandFoldersNotRead.size()),
                               load.thousandFoldersNotRead);
    if (!load.foldersChanged.isEmpty())
        paragraphs << firstFew(u"%1 user folder(s) changed while the job read them; the logs each names were not "
                               u"loaded:"_s.arg(load.foldersChanged.size()),
                               load.foldersChanged);
    if (!load.foldersCome.isEmpty())
        paragraphs << firstFew(u"%1 user folder(s) were made while the job ran (a new user's first login); their "
                               u"logs are loaded by the next update:"_s.arg(load.foldersCome.size()),
                               load.foldersCome);
    if (!load.usersDeleted.isEmpty())
        paragraphs << firstFew(u"%1 user(s) were deleted from the roster while the job ran; what was loaded of them "
                               u"stays, and what the job could no longer read of them was not loaded:"_s.arg(
                                   load.usersDeleted.size()),
                               load.usersDeleted);
    if (!load.logsAhead.isEmpty())
        paragraphs << firstFew(u"%1 log(s) are dated after tomorrow, so they are loaded only once that day is over; "
                               u"check the clock of the workstation that wrote them:"_s.arg(load.logsAhead.size()),
                               load.logsAhead);
    if (!load.changedLogs.isEmpty())
        paragraphs << firstFew(
            u"%1 log(s) changed after their day was loaded; that day keeps the rows it was "
            u"loaded with:"_s.arg(load.changedLogs.size()),
            load.changedLogs);
    if (!load.passedOverLogs.isEmpty())
        paragraphs << firstFew(
            u"%1 log name(s) were passed over; what stands there was not read:"_s.arg(load.passedOverLogs.size()),
            load.passedOverLogs);
    if (!load.logsWithNulRuns.isEmpty())
        paragraphs << firstFew(u"%1 log(s) hold runs of NUL bytes, as a workstation that stopped while it wrote "
                               u"leaves them; the NUL bytes were passed over and the lines around them "
                               u"loaded:"_s.arg(load.logsWithNulRuns.size()),
                               load.logsWithNulRuns);
    // The heading gives linesSkipped as the total, which may exceed the lines kept in
    // skippedLines. That total is passed on so the box can say how many more there are.
    if (load.linesSkipped > 0)
        paragraphs << firstFew(
            u"%1 line(s) outside the log format were passed over:"_s.arg(load.linesSkipped),
            load.skippedLines, load.linesSkipped);
    // Matches runSteps, which writes the stamps only for a completed job.
    if (outcome == Outcome::Updated && !completed())
        paragraphs << ListFinding(u"UPDATED.DAT was not written."_s, {});
    // NETDIR's and the program folder's, each named.
    for (const QString& stampError : stampErrors)
        paragraphs << ListFinding(u"UPDATED.DAT could not be written: "_s + stampError, {});
    if (!load.checkNoteError.isEmpty())
        paragraphs << ListFinding(u"The note that spares the next update the check of the whole history database "
                                  u"could not be written: "_s +
                                      load.checkNoteError,
                                  {});
    // The job's own error details, when present, come before the load's failure details.
    found.details = load.failureDetails;
    if (!errorDetails.isEmpty())
        found.details.prepend(errorDetails);
    return found;
}

QString JobResult::problemMessage() const
{
    // problemMessage and problemDetails each build the findings and render them anew. They return
    // the two halves of the same rendering.
    return TellFindings(findings(), FindingsDoor::ClosingBox).text;
}

QString JobResult::problemDetails() const
{
    return TellFindings(findings(), FindingsDoor::ClosingBox).details;
}

int JobRequest::firstUser() const
{
    // Read anew from the text on every call.
    return rangeNumber(startText);
}

int JobRequest::lastUser() const
{
    return rangeNumber(endText);
}

qv::SiteDatabases JobRequest::site() const
{
    return qv::SiteDatabases::inNetwork(netDir, qv::MasterDbFileName);
}

qv::Status CheckJob(const JobRequest& request)
{
    qv::forgetJournalsPlayedBack();
    // An empty NETDIR is refused like a missing one, with the same message.
    if (request.netDir.isEmpty() || !qv::folderExists(request.netDir))
        return qv::Status::failure(
            u"The network folder %1 does not exist. Nothing was changed."_s.arg(request.netDir));
    if (const qv::Status writable = CheckClaimFolder(request.netDir); !writable)
        return writable;
    // The job writes both databases; each must be a file of its own before either is touched.
    const qv::SiteDatabases site = request.site();
    // Checks the history database and the user database, in that order.
    const std::pair<QString, qv::SiteDatabase> written[] = {{site.history, qv::SiteDatabase::History},
                                                             {site.user, qv::SiteDatabase::User}};
    for (const auto& [path, role] : written) {
        if (const qv::Status separate = qv::checkSeparateDatabase(path, role, site); !separate)
            return separate;
    }
    // A job that changes nothing passes without the user and history checks.
    if (request.changesNothing())
        return {};
    // A merge brings its own user database; the one in NETDIR, if any, goes with the rest.
    if (request.mergesNetworks())
        return CheckMergeList(request.netDir, request.networks);
    // The user database must open for reading and writing, since the job alters it.
    if (const qv::Status users = CheckUserDatabase(qv::databasePath(request.netDir, qv::MasterDbFileName),
                                                   qv::Database::Access::ReadWrite);
        !users)
        return users;
    // An update must find a usable history. A fresh job recreates the history database, so it
    // skips this check.
    if (!request.createFresh)
        return CheckHistoryForUpdate(request.netDir);
    return {};
}

JobResult RunBuilderJob(const JobRequest& request, LoadProgress& progress)
{
    // An exception becomes a Failed result under the step "The job". It starts from an empty
    // JobResult, so nothing runSteps had collected is reported.
    try {
        return runSteps(request, progress);
    } catch (const std::exception& e) {
        return failed(JobResult(), u"The job"_s, qv::Status::failure(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace tessaron
