/*
 * Runs RunBuilderJob and its message texts end to end on real network folders inside temporary
 * directories. The fixture builds a MASTER.MDB holding users 1, 2 and 1003. It replaces the
 * history load with a recorder that keeps each LoadOptions and answers with a chosen LoadReport,
 * so the job's steps show through the statuses it reports and the files it leaves.
 * BuilderJobOnSiteTest first runs one full job. Its tests then plant links and named pipes at the
 * names a job uses, and check both that such a job is refused before it writes and that whatever
 * it cannot write is named in its problem message.
 */
#include "BuilderJob.h"
#include "tests/support/ReadValue.h"

#include "BuilderFixture.h"
#include "common/Database.h"
#include "common/files/FileReplacement.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "tests/support/CutShortSave.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/TreeSnapshot.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

TEST(RangeCheck, TheFirstFailingCheckGivesItsMessage)
{
    const QString startMessage =
        u"You have selected a starting record number of less than 1.  Please change the "
        "starting record number and try again."_s;
    const QString endMessage =
        u"You have selected an ending record number of less than 1.  Please change the "
        "ending record number and try again."_s;
    const QString orderMessage = u"You have selected a starting record number greater than the ending record "
                                 "number.  Please change the either number and try again."_s;
    struct Case
    {
        QString start, end;
        std::optional<QString> message;
    };
    // The checks run in order: start below 1, then end below 1, then start above end, and the
    // first that fails wins ("0" to "0" gives the start message). Empty or non-numeric text counts
    // as below 1, fractions pass, and " 7x" passes as well.
    const QList<Case> cases = {
        {u"0"_s, u"5"_s, startMessage},     {QString(), u"5"_s, startMessage},
        {u"abc"_s, u"5"_s, startMessage},   {u"0"_s, u"0"_s, startMessage},
        {u"3"_s, u"0"_s, endMessage},       {u"3"_s, u"x"_s, endMessage},
        {u"5"_s, u"3"_s, orderMessage},     {u"3"_s, u"3"_s, std::nullopt},
        {u"2.5"_s, u"3.5"_s, std::nullopt}, {u" 7x"_s, u"9"_s, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeCheckMessage(c.start, c.end), c.message)
            << c.start.toStdString() << " to " << c.end.toStdString();
}

TEST(NetDirCheck, AMissingOrUnsetFolderIsNamedWithItsSetting)
{
    QTemporaryDir dir;
    const QString ini = u"/etc/qv/QVNET.INI"_s;
    // "Not Used", an empty text and blanks all count as NETDIR unset, and the error names both the
    // setting and the INI file passed in.
    for (const QString& unset : {u"Not Used"_s, QString(), u"  "_s}) {
        const auto folder = NetDirFolder(unset, ini);
        ASSERT_FALSE(folder.ok());
        EXPECT_TRUE(folder.error().contains(u"NETDIR"_s) && folder.error().contains(ini))
            << folder.error().toStdString();
    }
    const auto missing = NetDirFolder(dir.path() + u"\\nowhere\\"_s, ini);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(u"does not exist"_s) && missing.error().contains(u"NETDIR"_s));

    QDir().mkpath(dir.path() + u"/Net"_s);
    // The stored "NET" finds the folder "Net" made on disk, so the lookup ignores case. The result
    // uses the name found on disk, with forward slashes and a trailing slash.
    const auto found = NetDirFolder(dir.path() + u"\\NET"_s, ini);
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    EXPECT_EQ(*found, dir.path() + u"/Net/"_s);
}

// The erase question: a merge names the folder it empties; any other fresh create says what the
// history holds that it cannot get back, and which users a range leaves out.
TEST(Confirmation, SaysWhatTheEraseCannotGetBack)
{
    // Two carriage returns separate the paragraphs of the question.
    const QString cr(2, QChar(13));
    const QString erase =
        u"You have selected to create a new database.  This will erase the current database, if one exists."_s;
    const QString ask = u"Do you wish to proceeed?"_s;
    const QString lostDays = u"The history holds 7 user-day(s) whose logs are no longer in the user folders "
                             "(archived or removed); a fresh database cannot get them back."_s;
    const QString range =
        u"Only users 2 to 4 are loaded into the fresh database; the users outside that range "
        "are left out until a job loads them."_s;
    // LostHistory holds, in order, the count of user-days no log backs any more, the reason the
    // history could not be read, and the folders read for no user; each case fills one of them.
    const LostHistory nothing;
    const LostHistory seven{7, QString(), {}};
    // When the history cannot be read, no count is given, and this reason is appended to the
    // question as it stands.
    const LostHistory unreadable{0, u"The database /srv/qv/TALYDATA.MDB is locked."_s, {}};
    const QString notRead =
        u"/srv/qv/QV000002.DIR leads to /srv/qv/QV000001.DIR, the folder of user 1: it is read for no user."_s;
    const LostHistory linked{7, QString(), {notRead}};
    const struct
    {
        const char* name;
        Universe universe;
        LostHistory lost;
        QString text;
    } cases[] = {
        {"nothing lost", Universe::Full, nothing, erase + cr + ask},
        {"days lost", Universe::Full, seven, erase + cr + lostDays + cr + ask},
        {"history unreadable", Universe::Full, unreadable,
         erase + cr +
             u"The history could not be read to count the user-days whose logs are no longer in the user "
             u"folders "
             "(archived or removed), which a fresh database cannot get back: The database "
             "/srv/qv/TALYDATA.MDB is locked."_s +
             cr + ask},
        {"range", Universe::Range, seven, erase + cr + lostDays + cr + range + cr + ask},
        {"a folder read for no user", Universe::Full, linked,
         erase + cr + lostDays + cr +
             u"1 folder(s) are read for no user: their users' days are not counted, and a fresh database "
             "does not load them."_s +
             QChar(13) + notRead + cr + ask},
        {"merge", Universe::MultipleNetworks, seven,
         erase + cr +
             u"Merging the networks first deletes everything in /srv/qv/ except Networks.Lst: the user "
             u"database, "
             "the group files, every user folder with its logs, and all other files there."_s +
             cr + ask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JobRequest request;
        request.netDir = u"/srv/qv/"_s;
        request.universe = c.universe;
        // The range texts matter only in the range case, where "2" to "3.5" is shown as users 2 to
        // 4.
        request.startText = u"2"_s;
        request.endText = u"3.5"_s;
        EXPECT_EQ(ConfirmationText(request, c.lost), c.text);
    }
}

class BuilderJobTest : public ::testing::Test
{
protected:
    // Users 1 and 2 take the first slots, and High is added with Sub_Dir QV001003.DIR, so the
    // highest user number is 1003 although there are only three users.
    void SetUp() override
    {
        makeNetwork(netDir(), {person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s)});
        qv::UserRecord high = person(u"High"_s, u"Hal"_s);
        high.subDir = u"QV001003.DIR"_s;
        addUser(netDir(), high);
        QDir().mkpath(programDir());
    }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString programDir() const { return m_root.path() + u"/prog/"_s; }
    // The status of a whole check of a database of NETDIR.
    QString checking(const QString& file) const { return u"Checking "_s + QDir::toNativeSeparators(netDir() + file); }

    // A request whose loading is recorded and answered with the given report.
    JobRequest request(qv::Expected<LoadReport> answer = LoadReport())
    {
        JobRequest r;
        r.netDir = netDir();
        r.programDir = programDir();
        // Each reading of the clock is one second later than the one before, starting at 09:00:00
        // on 2026-05-06, so the order of the readings shows in the stamps the job writes.
        r.now = [this] { return QDateTime(QDate(2026, 5, 6), QTime(9, 0, 0)).addSecs(m_clockCalls++); };
        // The load step only records its options, reports one status and returns the given answer;
        // the history is never touched by it.
        r.load = [this, answer](const LoadOptions& options, LoadProgress& progress) {
            m_loads << options;
            progress.status(u"loading"_s);
            return answer;
        };
        return r;
    }

    // Compares column names without regard to case; a table whose columns cannot be listed counts
    // as not having the column.
    bool hasColumn(const QString& table, const QString& column)
    {
        auto db = qv::Database::openReadOnly(netDir() + u"MASTER.MDB"_s);
        auto columns = db.value().columns(table);
        if (!columns)
            return false;
        for (const auto& c : *columns) {
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    QTemporaryDir m_root;
    RecordingProgress m_progress;
    QList<LoadOptions> m_loads;
    // Counts the clock readings, which the clock lambda turns into seconds.
    int m_clockCalls = 0;
};

TEST_F(BuilderJobTest, OnlyCreateWithUpdateTouchesNothing)
{
    JobRequest r = request();
    // An update that only creates has nothing to create. There is no history file, no new column
    // in Users, no load and no stamp, yet the outcome is still Created.
    r.createFresh = false;
    r.createOnly = true;
    const JobResult result = RunBuilderJob(r, m_progress);
    EXPECT_EQ(result.outcome, JobResult::Outcome::Created);
    EXPECT_EQ(result.finalStatus(), u"Database Created."_s);
    EXPECT_TRUE(result.problemMessage().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.MDB"_s));
    EXPECT_FALSE(hasColumn(u"Users"_s, u"Location_Id"_s));
    EXPECT_TRUE(m_loads.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"UPDATED.DAT"_s));
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
}

TEST_F(BuilderJobTest, AnUpdateAddsTheReadIndexesToAnOlderFileBeforeLoadingAndShowsIt)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s));
    {
        auto db = qv::Database::open(netDir() + u"TALYDATA.MDB"_s);
        ASSERT_TRUE(db.ok());
        // Dropping every read index leaves a history file without them, so the update has to add
        // both back.
        for (const qv::HistoryReadIndex& index : qv::historyReadIndexes())
            ASSERT_TRUE(db.value().exec(u"DROP INDEX "_s + index.name));
    }
    JobRequest r = request();
    r.createFresh = false;
    // With createFresh false, the job updates the existing file instead of replacing it.
    JobResult result = RunBuilderJob(r, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    // The user database is checked whole before and after the claim, the older history before it
    // gains the indexes: each check shows its file.
    EXPECT_EQ(m_progress.statuses(),
              QStringList({checking(u"MASTER.MDB"_s), checking(u"MASTER.MDB"_s), u"Altering Master database."_s,
                           u"Updating Master database."_s, checking(u"TALYDATA.MDB"_s),
                           u"Adding indexes to the history database (1 of 2)."_s,
                           u"Adding indexes to the history database (2 of 2)."_s, u"loading"_s}));
    // The database progress runs from 0 at the start to 100 at the end of the index step.
    EXPECT_EQ(m_progress.databaseValues().value(0), 0);
    EXPECT_EQ(m_progress.databaseValues().last(), 100);
    auto db = qv::Database::open(netDir() + u"TALYDATA.MDB"_s);
    EXPECT_TRUE(qv::missingHistoryReadIndexes(db.value()).value().isEmpty());
    db.value().close();

    // The next update finds them there and says nothing of them.
    RecordingProgress again;
    result = RunBuilderJob(r, again);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated);
    EXPECT_EQ(again.statuses(), QStringList({checking(u"MASTER.MDB"_s), checking(u"MASTER.MDB"_s),
                                             u"Altering Master database."_s, u"Updating Master database."_s,
                                             u"loading"_s}));
}

TEST_F(BuilderJobTest, AFreshJobCreatesUpgradesImportsLoadsAndStampsBothFolders)
{
    // Bytes that form no database at all stand at TALYDATA.MDB, and the fresh create replaces them
    // instead of failing on them.
    writeBytes(netDir() + u"TALYDATA.MDB"_s, "an old history that the fresh create replaces");
    // This line gives QV000002 a location; after the master update it reads back as Location_Id 1,
    // checked below.
    writeBytes(netDir() + u"UserDefs.Prn"_s, "\"QV000002\",\"Leeds\",\"Sales\",\"Clerk\"\r\n");
    const JobResult result = RunBuilderJob(request(), m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_TRUE(result.completed());
    EXPECT_EQ(result.finalStatus(), u"Database Updated."_s);

    // No history check appears here: the fresh create makes TALYDATA.MDB anew instead of checking
    // the old one.
    EXPECT_EQ(m_progress.statuses(),
              QStringList({checking(u"MASTER.MDB"_s), checking(u"MASTER.MDB"_s), u"Creating new database."_s,
                           u"Altering Master database."_s, u"Updating Master database."_s, u"loading"_s}));
    // The AlertSystem table shows that a real history database now stands where the junk bytes
    // were.
    auto history = qv::Database::openReadOnly(netDir() + u"TALYDATA.MDB"_s);
    ASSERT_TRUE(history.ok()) << history.error().toStdString();
    EXPECT_TRUE(history.value().hasTable(u"AlertSystem"_s));
    EXPECT_TRUE(hasColumn(u"Users"_s, u"Location_Id"_s));
    auto master = qv::Database::openReadOnly(netDir() + u"MASTER.MDB"_s);
    EXPECT_EQ(
        master.value().value(u"SELECT Location_Id FROM Users WHERE User_Id = ?"_s, {u"QV000002"_s})->toInt(),
        1);

    // The full universe reaches the highest user number, above 1000 here.
    ASSERT_EQ(m_loads.size(), 1);
    EXPECT_TRUE(m_loads[0].allUsers);
    EXPECT_EQ(m_loads[0].userSlotCount, 1003);
    // No key limit file exists in the program folder, so the load gets the default limit of 260.
    EXPECT_EQ(m_loads[0].keyCodeLimit, 260);
    EXPECT_EQ(m_loads[0].today, QDate(2026, 5, 6));

    // NETDIR's copy first, each with its own time.
    const QString netStamp = qv::test::valueOf(ReadUpdatedStamp(netDir() + u"UPDATED.DAT"_s));
    const QString programStamp = qv::test::valueOf(ReadUpdatedStamp(programDir() + u"UPDATED.DAT"_s));
    // The stamps read 09:00:01 and 09:00:02. The first reading, 09:00:00, is taken earlier in the
    // job, and each stamp then reads the clock again, NETDIR's first.
    EXPECT_EQ(netStamp, UpdatedStampText(QDateTime(QDate(2026, 5, 6), QTime(9, 0, 1))));
    EXPECT_EQ(programStamp, UpdatedStampText(QDateTime(QDate(2026, 5, 6), QTime(9, 0, 2))));
}

TEST_F(BuilderJobTest, ARangeIsRoundedAndTheMasterImportCanBeLeftOut)
{
    JobRequest r = request();
    r.createFresh = false;
    r.universe = Universe::Range;
    // 2.5 becomes user 2 and 3.5 becomes user 4, as rounding halves to the even number does.
    r.startText = u"2.5"_s;
    r.endText = u"3.5"_s;
    // Without the master import the statuses skip "Updating Master database.", while "Altering
    // Master database." still comes.
    r.updateMaster = false;
    // An update needs an existing history, so an empty one is created first.
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
    const JobResult result = RunBuilderJob(r, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    ASSERT_EQ(m_loads.size(), 1);
    EXPECT_FALSE(m_loads[0].allUsers);
    EXPECT_EQ(m_loads[0].firstUser, 2);
    EXPECT_EQ(m_loads[0].lastUser, 4);
    EXPECT_EQ(m_progress.statuses(), QStringList({checking(u"MASTER.MDB"_s), checking(u"MASTER.MDB"_s),
                                                  u"Altering Master database."_s, u"loading"_s}));
}

TEST_F(BuilderJobTest, FailedDaysAreCountedNamedAndLeaveNoTimeStamp)
{
    LoadReport report;
    report.daysLoaded = 3;
    // Seven days fail. The message lists the first five, up to 20260105, and closes the list with
    // "... and 2 more.".
    for (int day = 1; day <= 7; ++day)
        report.failedDays << u"user 1, 2026010%1: a line could not be read"_s.arg(day);
    // Failed days still leave the outcome Updated but not completed, and no stamp is written in
    // either folder.
    const JobResult result = RunBuilderJob(request(report), m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated);
    EXPECT_FALSE(result.completed());
    EXPECT_EQ(result.finalStatus(), u"Database Updated with problems: 7 day(s) not loaded."_s);
    const QString message = result.problemMessage();
    EXPECT_TRUE(message.startsWith(u"7 day(s) could not be loaded"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"user 1, 20260105"_s));
    EXPECT_FALSE(message.contains(u"user 1, 20260106"_s));
    EXPECT_TRUE(message.contains(u"... and 2 more."_s));
    EXPECT_TRUE(message.contains(u"UPDATED.DAT was not written."_s));
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"UPDATED.DAT"_s));
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
}

TEST_F(BuilderJobTest, AStampThatCannotBeWrittenIsSaidAndTheOldStampsStay)
{
    // Both folders get an older stamp first, to show that a failed write leaves it byte for byte.
    const QByteArray before("\"        DB Updated Last: 5/1/2026 8:00:00 AM\"\r\n");
    for (const QString& folder : {netDir(), programDir()})
        writeBytes(folder + u"UPDATED.DAT"_s, before);
    JobResult result;
    {
        // While this object lives, closing UPDATED.DAT fails with ENOSPC; the block ends it before
        // the checks.
        const qv::test::WriteFault full(qv::WriteStep::Close, ENOSPC, u"UPDATED.DAT"_s);
        result = RunBuilderJob(request(), m_progress);
    }
    // A stamp that cannot be written still leaves the job completed; the failure shows only in the
    // problem message, as an exclamation.
    EXPECT_TRUE(result.completed());
    // Each copy refused is named, NETDIR's first.
    EXPECT_EQ(result.problemMessage(), u"UPDATED.DAT could not be written: Cannot write "_s + netDir() +
                                           u"UPDATED.DAT: No space left on device"_s + QString(2, QChar(13)) +
                                           u"UPDATED.DAT could not be written: Cannot write "_s + programDir() +
                                           u"UPDATED.DAT: No space left on device"_s);
    EXPECT_EQ(result.problemKind(), qv::PromptKind::Exclamation);
    for (const QString& folder : {netDir(), programDir()})
        EXPECT_EQ(readBytes(folder + u"UPDATED.DAT"_s), before) << folder.toStdString();
}

TEST_F(BuilderJobTest, LinesPassedOverAreReportedButTheJobCompletes)
{
    LoadReport report;
    // linesSkipped counts all 9 lines passed over while skippedLines lists only 2 of them, so the
    // message ends with "... and 7 more.".
    report.linesSkipped = 9;
    report.skippedLines = {u"user 2, 20260401.QVL line 4: no time"_s,
                           u"user 2, 20260401.QVL line 9: no time"_s};
    const JobResult result = RunBuilderJob(request(report), m_progress);
    EXPECT_TRUE(result.completed());
    EXPECT_EQ(result.finalStatus(), u"Database Updated."_s);
    const QString message = result.problemMessage();
    EXPECT_TRUE(message.startsWith(u"9 line(s) outside the log format were passed over:"_s))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u"line 9: no time"_s));
    EXPECT_TRUE(message.endsWith(u"... and 7 more."_s)) << message.toStdString();
    // Lines passed over do not hold back the stamp: it is written as on a clean run.
    EXPECT_TRUE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
}

TEST_F(BuilderJobTest, AFailingStepStopsTheJobAndSaysWhichStep)
{
    // The load's failure text comes back prefixed with the step's name, the outcome is Failed, and
    // no stamp is written.
    const JobResult loadFailed =
        RunBuilderJob(request(qv::Expected<LoadReport>::failure(u"TALYDATA.MDB is locked"_s)), m_progress);
    EXPECT_EQ(loadFailed.outcome, JobResult::Outcome::Failed);
    EXPECT_EQ(loadFailed.error, u"Loading the history database: TALYDATA.MDB is locked"_s);
    EXPECT_TRUE(loadFailed.finalStatus().contains(u"TALYDATA.MDB is locked"_s));
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
}

// A job checks what it needs before it changes anything: when a check fails, the message names the
// file and the reason, and the history, the user database and NETDIR are as they were, the claim
// gone with the rest.
TEST_F(BuilderJobTest, AJobThatCannotRunChangesNothing)
{
    // Each case on a network of its own: base/net/ with two users, base/prog/.
    struct Folders
    {
        // net is the network the job runs on, other a second network for merges, and mountPoint an
        // empty folder standing for a share that is not mounted.
        QString net, other, mountPoint;
    };
    // Thirty days of rows for two users give a history of some size, so any change the job made to
    // it would show in the snapshot.
    const auto historyWithRows = [](const QString& net) {
        ASSERT_TRUE(qv::CreateHistoryDatabase(net + u"TALYDATA.MDB"_s).ok());
        auto db = qv::Database::open(net + u"TALYDATA.MDB"_s);
        ASSERT_TRUE(db.ok());
        addAlertDays(db.value(), 30, 2);
    };
    const auto damagedUsers = [](const QString& folder) {
        QDir().mkpath(folder);
        qv::test::writeDamagedUsers(folder + u"MASTER.MDB"_s);
    };
    // A merge of the one network `other`.
    const auto mergeOfOther = [&](JobRequest& r, const Folders& f) {
        historyWithRows(f.net);
        // Networks.Lst in NETDIR and the request's networks list name the same folder.
        writeBytes(f.net + u"Networks.Lst"_s, "\"" + f.other.toUtf8() + "\",\"AB\",\"Other\"\r\n");
        r.universe = Universe::MultipleNetworks;
        r.networks = {{f.other, u"AB"_s, u"Other"_s}};
    };
    const struct
    {
        const char* name;
        std::function<void(JobRequest&, const Folders&)> prepare;
        // The whole error, or (with the engine's words in it) its start.
        std::function<QString(const Folders&)> says;
        // whole: the error must match exactly. Otherwise it must start with says, name a
        // MASTER.MDB and end with " Nothing was changed.".
        bool whole;
    } cases[] = {
        {"fresh create without MASTER.MDB",
         [&](JobRequest&, const Folders& f) {
             historyWithRows(f.net);
             // The history is there but the user database is not, so the fresh create must stop
             // before it replaces the history.
             ASSERT_TRUE(QFile::remove(f.net + u"MASTER.MDB"_s));
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: The database "_s + f.net +
                    u"MASTER.MDB does not exist. Nothing was changed."_s;
         },
         true},
        {"fresh create in an empty folder (a share not mounted)",
         [](JobRequest& r, const Folders& f) {
             // The job is pointed at an empty folder that holds no MASTER.MDB.
             QDir().mkpath(f.mountPoint);
             r.netDir = f.mountPoint;
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: The database "_s + f.mountPoint +
                    u"MASTER.MDB does not exist. Nothing was changed."_s;
         },
         true},
        {"update without TALYDATA.MDB",
         [](JobRequest& r, const Folders& f) {
             r.createFresh = false;
             // UserDefs.Prn gives the update something to import, yet the missing history stops
             // the job first.
             writeBytes(f.net + u"UserDefs.Prn"_s, "\"QV000002\",\"Leeds\",\"Sales\",\"Clerk\"\r\n");
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: "_s + f.net +
                    u"TALYDATA.MDB does not exist; choose 'Create fresh database ...' to make it. Nothing "
                    u"was "
                    u"changed."_s;
         },
         true},
        {"update of a group file at TALYDATA.MDB",
         [](JobRequest& r, const Folders& f) {
             r.createFresh = false;
             // A group file, which holds Members, stands at the history's name.
             ASSERT_TRUE(qv::GroupFile::create(f.net + u"TALYDATA.MDB"_s).ok());
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: "_s + f.net +
                    u"TALYDATA.MDB is not a history database: it holds Members. Nothing was changed."_s;
         },
         true},
        {"a history database at MASTER.MDB",
         [](JobRequest&, const Folders& f) {
             // The history database is made beside the network folder and then renamed into
             // MASTER.MDB's place.
             const QString aside = f.net + u"../history.db"_s;
             ASSERT_TRUE(qv::CreateHistoryDatabase(aside).ok());
             ASSERT_TRUE(QFile::remove(f.net + u"MASTER.MDB"_s));
             ASSERT_TRUE(QFile::rename(aside, f.net + u"MASTER.MDB"_s));
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: "_s + f.net +
                    u"MASTER.MDB is no user database: it holds no table Users. Nothing was changed."_s;
         },
         true},
        {"merge of a network whose MASTER.MDB cannot be opened",
         [&](JobRequest& r, const Folders& f) {
             // 4096 bytes of 'x' give a MASTER.MDB that the database engine cannot open.
             writeBytes(f.other + u"MASTER.MDB"_s, QByteArray(4096, 'x'));
             mergeOfOther(r, f);
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: The network folder \""_s + f.other + u"\" of Networks.Lst: "_s;
         },
         false},
        // A list of 2,000 users whose later pages are damaged gives the users before the damage
        // before it fails, or ends early without a failure where an index page is damaged.
        {"merge of a network whose user list is damaged past its first pages",
         [&](JobRequest& r, const Folders& f) {
             damagedUsers(f.other);
             mergeOfOther(r, f);
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: The network folder \""_s + f.other + u"\" of Networks.Lst: "_s;
         },
         false},
        {"update over a user list damaged past its first pages",
         [&](JobRequest& r, const Folders& f) {
             r.createFresh = false;
             historyWithRows(f.net);
             damagedUsers(f.net);
         },
         [](const Folders& f) -> QString {
             return u"Checking the job: "_s + f.net + u"MASTER.MDB is damaged: "_s;
         },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a base folder of its own, so nothing left by one case can reach the next.
        const QString base = m_root.path() + u"/case%1/"_s.arg(++n);
        const Folders folders{base + u"net/"_s, base + u"other/"_s, base + u"mnt/"_s};
        makeNetwork(folders.net, {person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s)});
        QDir().mkpath(base + u"prog/"_s);
        JobRequest r = request();
        r.netDir = folders.net;
        r.programDir = base + u"prog/"_s;
        c.prepare(r, folders);
        // A failing ASSERT inside prepare only leaves the lambda, so the loop checks for it here
        // and stops.
        if (HasFatalFailure())
            return;
        // The snapshot is taken after prepare, so only what the job itself does can make a
        // difference.
        const auto before = qv::test::snapshotTree(base);
        // Loads recorded while earlier cases ran are dropped, so only this case's loads count.
        m_loads.clear();
        const JobResult result = RunBuilderJob(r, m_progress);
        EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
        const QString says = c.says(folders);
        if (c.whole) {
            EXPECT_EQ(result.error.toStdString(), says.toStdString());
        } else {
            EXPECT_TRUE(result.error.startsWith(says)) << result.error.toStdString();
            // When says names no MASTER.MDB, the error itself must name the other network's
            // MASTER.MDB.
            EXPECT_TRUE(says.contains(u"MASTER.MDB"_s) || result.error.contains(folders.other + u"MASTER.MDB"_s))
                << result.error.toStdString();
            EXPECT_TRUE(result.error.endsWith(u" Nothing was changed."_s)) << result.error.toStdString();
        }
        // A user database found damaged gains its note of damage (MASTER.MDB.damaged) alone.
        auto after = qv::test::snapshotTree(base);
        for (const QString& note : {u"net/MASTER.MDB.damaged"_s, u"other/MASTER.MDB.damaged"_s}) {
            // The damage note is taken out of the snapshot so that the comparison below still
            // catches any other change, and only the prefix-checked cases may have it.
            if (after.remove(note) > 0) {
                EXPECT_FALSE(c.whole) << note.toStdString();
            }
        }
        EXPECT_TRUE(after == before);
        EXPECT_TRUE(m_loads.isEmpty());
    }
}

// A check that fails after a journal of a save cut short was played back never says that nothing
// was changed: it names the journal played back, also when the database is found damaged then.
TEST_F(BuilderJobTest, AJobThatFailsAfterAPlayBackNamesTheJournal)
{
    const struct
    {
        const char* name;
        const char* file;
        bool update;
        bool spoilt; // the journal's copy of the first page malformed: damaged once played back
        QString says; // %1 the database
    } cases[] = {
        {"a history database at MASTER.MDB", "MASTER.MDB", false, false,
         u"Checking the job: %1 is no user database: it holds no table Users. %1-journal was played back into %1 "
         u"(a save cut short had left it); nothing else was changed."_s},
        {"an update of a history found damaged after the play-back", "TALYDATA.MDB", true, true,
         u"Checking the job: The history database %1 is damaged, as %1.damaged notes; nothing else was changed. "
         u"Restore it from a backup, or create it afresh (\"Create fresh database\"). The next Update checks a "
         u"restored copy whole once, takes it when it is sound and removes the note. It was found so after "
         u"%1-journal was played back into %1 (a save cut short had left it)."_s},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = m_root.path() + u"/played%1/"_s.arg(++n);
        makeNetwork(base + u"net/"_s, {person(u"Adams"_s, u"Ann"_s)});
        QDir().mkpath(base + u"prog/"_s);
        const QString path = base + u"net/"_s + QLatin1String(c.file);
        // The network's own file at this name is removed so that a history database can be made
        // there; for MASTER.MDB this removes the user database.
        QFile::remove(path);
        ASSERT_TRUE(qv::CreateHistoryDatabase(path).ok());
        // The database is left with a -journal beside it, as a save that was cut short leaves it.
        qv::test::cutShortSave(path, "CREATE TABLE Cut (X INTEGER);");
        if (c.spoilt) {
            QFile journal(path + u"-journal"_s);
            ASSERT_TRUE(journal.open(QIODevice::ReadWrite));
            QByteArray bytes = journal.readAll();
            // The value at offset 20 is read as the sector size, where the first page record
            // starts; that record's first four bytes must give page number 1.
            const quint32 sector = qFromBigEndian<quint32>(bytes.constData() + 20);
            ASSERT_EQ(qFromBigEndian<quint32>(bytes.constData() + sector), 1u);
            bytes[sector + 4 + 100] = '\x01'; // the schema's page type, where no checksum looks
            ASSERT_TRUE(journal.seek(0));
            ASSERT_EQ(journal.write(bytes), bytes.size());
        }
        JobRequest r = request();
        r.netDir = base + u"net/"_s;
        r.programDir = base + u"prog/"_s;
        // Only the damaged-history case runs as an update; the MASTER.MDB case is a fresh create,
        // whose check finds no table Users.
        r.createFresh = !c.update;
        const JobResult result = RunBuilderJob(r, m_progress);
        EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
        EXPECT_EQ(result.error.toStdString(), c.says.arg(path).toStdString());
        // In both cases the journal is gone afterwards, because it was played back before the
        // check failed.
        EXPECT_FALSE(QFileInfo::exists(path + u"-journal"_s));
    }
}

// The merge brings its own user database: NETDIR may be empty.
TEST_F(BuilderJobTest, AMergeIntoAnEmptyNetworkFolderRuns)
{
    const QString empty = m_root.path() + u"/merged/"_s;
    QDir().mkpath(empty);
    JobRequest r = request();
    r.netDir = empty;
    r.universe = Universe::MultipleNetworks;
    r.networks = {{netDir(), u"AB"_s, u"Sales"_s}};
    const JobResult result = RunBuilderJob(r, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    // All three users of the source, user 1003 included, are merged, and the merged network's slot
    // count is 3 rather than the source's 1003.
    EXPECT_EQ(result.merge.usersMerged, 3);
    EXPECT_EQ(usersBySubDir(empty + u"MASTER.MDB"_s).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(empty + u"TALYDATA.MDB"_s));
    ASSERT_EQ(m_loads.size(), 1);
    EXPECT_EQ(m_loads[0].userSlotCount, 3);
}

// What a job of an earlier run leaves: the history database and a user database upgraded, so that a
// later job changes neither file unless it loads a day.
class BuilderJobOnSiteTest : public BuilderJobTest
{
protected:
    void SetUp() override
    {
        BuilderJobTest::SetUp();
        // The first full job upgrades MASTER.MDB and creates the history. Its stamps are removed
        // so later tests can see whether a stamp gets written.
        const JobResult first = RunBuilderJob(request(), m_progress);
        ASSERT_EQ(first.outcome, JobResult::Outcome::Updated) << first.error.toStdString();
        QFile::remove(netDir() + u"UPDATED.DAT"_s);
        QFile::remove(programDir() + u"UPDATED.DAT"_s);
    }

    QString master() const { return netDir() + u"MASTER.MDB"_s; }

    // Fails the test when the path cannot be stat'ed, and then returns the zeroed inode.
    static ino_t inode(const QString& path)
    {
        struct stat info{};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_ino;
    }

    static mode_t kindAt(const QString& path)
    {
        struct stat info{};
        // lstat reports a symbolic link as a link instead of as its target.
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & S_IFMT;
    }

    // What stands at a name the job uses: a symbolic or hard link to MASTER.MDB, or a named pipe.
    enum class Planted
    {
        Symlink,
        HardLink,
        Pipe,
    };

    void plant(Planted what, const QString& path)
    {
        switch (what) {
        case Planted::Symlink:
            ASSERT_TRUE(QFile::link(master(), path));
            break;
        case Planted::HardLink:
            ASSERT_EQ(::link(QFile::encodeName(master()).constData(), QFile::encodeName(path).constData()), 0);
            break;
        case Planted::Pipe:
            // A named pipe holds up whoever opens it for reading until a writer appears, which is
            // why the pipe cases run under a deadline.
            qv::test::makePipe(path);
            break;
        }
    }

    // Whatever was planted is still there as it was.
    void expectStillPlanted(Planted what, const QString& path, ino_t masterInode)
    {
        switch (what) {
        case Planted::Symlink:
            EXPECT_EQ(kindAt(path), S_IFLNK);
            EXPECT_EQ(QFile::symLinkTarget(path), master());
            break;
        case Planted::HardLink:
            EXPECT_EQ(inode(path), masterInode);
            break;
        case Planted::Pipe:
            EXPECT_EQ(kindAt(path), S_IFIFO);
            break;
        }
    }
};

// A history database that is the user database under another name is refused before the job
// writes anything, the claim included: a fresh create would replace it, an update would write the
// history's tables into it.
TEST_F(BuilderJobOnSiteTest, AHistoryDatabaseThatIsTheUserDatabaseIsRefusedBeforeAnythingIsWritten)
{
    const QString history = netDir() + u"TALYDATA.MDB"_s;
    // The history is removed so the planted link can take its name.
    ASSERT_TRUE(QFile::remove(history));
    const QByteArray masterBytes = readBytes(master());
    const ino_t masterInode = inode(master());
    for (const Planted link : {Planted::Symlink, Planted::HardLink}) {
        for (const bool fresh : {true, false}) {
            SCOPED_TRACE(testing::Message() << (link == Planted::Symlink ? "symbolic" : "hard") << " link, "
                                            << (fresh ? "fresh create" : "update"));
            plant(link, history);
            m_loads.clear();
            JobRequest r = request();
            r.createFresh = fresh;
            const JobResult result = RunBuilderJob(r, m_progress);
            EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
            EXPECT_EQ(result.error, u"Checking the job: "_s + history + u" is the same file as "_s + master() +
                                        u", the site's user database; nothing was written."_s);
            EXPECT_TRUE(m_loads.isEmpty());
            EXPECT_EQ(readBytes(master()), masterBytes);
            EXPECT_EQ(inode(master()), masterInode);
            expectStillPlanted(link, history, masterInode);
            // Only the planted TALYDATA.MDB is left at the job's names: no claim, check note,
            // other TALYDATA file or stamp was made.
            EXPECT_EQ(QDir(netDir()).entryList({u"TALYDATA.*"_s, u"UPDATED.DAT"_s},
                                                  QDir::Files | QDir::System | QDir::Hidden),
                      QStringList({u"TALYDATA.MDB"_s}));
            EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
            // The link is removed so the next case can plant afresh.
            ASSERT_TRUE(QFile::remove(history));
        }
    }
}

// A history database name that leads to a group file, through a symbolic or a hard link: an update
// adds nothing to the group (no LoadedLogs, no index), and the job's failure names the file and
// what it holds. A fresh create replaces the group through the symbolic link no more: it gives the
// hard-linked name a file of its own, and the group keeps its bytes either way.
TEST_F(BuilderJobOnSiteTest, NoJobWritesIntoAGroupFileAtTheHistorysName)
{
    const QString history = netDir() + u"TALYDATA.MDB"_s;
    const QString group = netDir() + u"Design.GRP"_s;
    ASSERT_TRUE(qv::GroupFile::create(group).ok());
    const QByteArray groupBytes = readBytes(group);
    const struct
    {
        const char* name;
        bool symbolic;
        bool fresh;
        QString error; // %1 the history's name, %2 the group; empty: the job goes on
    } cases[] = {
        // The job's checks find it before anything is written.
        {"update through a symbolic link", true, false,
         u"Checking the job: %1 is not a history database: it holds Members. Nothing was changed."_s},
        {"update through a hard link", false, false,
         u"Checking the job: %1 is not a history database: it holds Members. Nothing was changed."_s},
        {"fresh create through a symbolic link", true, true,
         u"Creating the history database: Cannot create %1: it is a link to %2, which holds Members, so it is "
         u"not a history database; both were left as they are."_s},
        {"fresh create through a hard link", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history's name is cleared each time so this case's link can take it.
        ASSERT_TRUE(QFile::remove(history));
        if (c.symbolic)
            ASSERT_TRUE(QFile::link(group, history));
        else
            ASSERT_EQ(::link(QFile::encodeName(group).constData(), QFile::encodeName(history).constData()), 0);
        JobRequest r = request();
        r.createFresh = c.fresh;
        // The real loader runs here, so anything loading would write into the file at the
        // history's name would show.
        r.load = LoadHistoryDatabase;
        const JobResult result = RunBuilderJob(r, m_progress);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
            EXPECT_NE(inode(history), inode(group));
        } else {
            EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
            // Only the symbolic-link message names the group, so the second argument is filled
            // only when the text asks for it.
            const QString expected = c.error.contains(u"%2"_s) ? c.error.arg(history, group) : c.error.arg(history);
            EXPECT_EQ(result.error.toStdString(), expected.toStdString());
            EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
        }
        // The group keeps its bytes in every case, including the one that goes on to load.
        EXPECT_EQ(readBytes(group), groupBytes);
        QFile::remove(programDir() + u"UPDATED.DAT"_s);
        QFile::remove(netDir() + u"UPDATED.DAT"_s);
    }
}

// The files the job writes on its own beside the history database: a named pipe there is named at
// once instead of waited on, and a link (to the user database here) is not written through. The
// claim that cannot be read stops the job before it writes anything; the check note and the stamp
// that cannot be written are said at the end, and the planted thing is left as it is.
TEST_F(BuilderJobOnSiteTest, WhatStandsAtTheJobsOwnFilesIsNamedAndLeftAsItIs)
{
    const QString net = netDir();
    const struct
    {
        const char* name;
        Planted what;
        QString file;
        bool stops; // the job stops before writing anything
        QString says;
    } cases[] = {
        {"claim as a pipe", Planted::Pipe, u"TALYDATA.JOB"_s, true,
         u"Cannot read "_s + net + u"TALYDATA.JOB: it is a named pipe, not a file. Nothing was changed."_s},
        {"check note as a pipe", Planted::Pipe, u"TALYDATA.CHK"_s, false,
         net + u"TALYDATA.CHK is a named pipe, not a file"_s},
        {"check note as a hard link", Planted::HardLink, u"TALYDATA.CHK"_s, false,
         net + u"TALYDATA.CHK is the site's user database"_s},
        {"stamp as a pipe", Planted::Pipe, u"UPDATED.DAT"_s, false,
         u"UPDATED.DAT could not be written: "_s + net + u"UPDATED.DAT is a named pipe, not a file"_s},
        {"stamp as a symbolic link", Planted::Symlink, u"UPDATED.DAT"_s, false,
         u"UPDATED.DAT could not be written: "_s + net + u"UPDATED.DAT is a link to "_s + master()},
        {"stamp as a hard link", Planted::HardLink, u"UPDATED.DAT"_s, false,
         u"UPDATED.DAT could not be written: "_s + net + u"UPDATED.DAT is the site's user database"_s},
    };
    const QString history = net + u"TALYDATA.MDB"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = net + c.file;
        // A check note left by an earlier case is removed first, so each case starts without one.
        QFile::remove(net + u"TALYDATA.CHK"_s);
        plant(c.what, path);
        // What the user database and the history hold is taken before the job, to compare with
        // afterwards.
        const QByteArray masterBytes = readBytes(master());
        const ino_t masterInode = inode(master());
        const QByteArray historyBytes = readBytes(history);
        JobRequest r = request();
        r.createFresh = false;
        r.load = LoadHistoryDatabase;
        JobResult result;
        {
            // The whole job, loading included, ends well within the deadline on a loaded machine.
            std::optional<qv::test::PipeDeadline> deadline;
            if (c.what == Planted::Pipe)
                deadline.emplace(QStringList{path}, std::chrono::seconds(30));
            result = RunBuilderJob(r, m_progress);
        }
        // Whether the job stops or completes, the problem message names the planted file and what
        // stands there.
        EXPECT_TRUE(result.problemMessage().contains(c.says)) << result.problemMessage().toStdString();
        EXPECT_EQ(readBytes(master()), masterBytes);
        EXPECT_EQ(inode(master()), masterInode);
        expectStillPlanted(c.what, path, masterInode);
        if (c.stops) {
            EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
            EXPECT_EQ(readBytes(history), historyBytes);
            EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
            EXPECT_FALSE(QFileInfo::exists(net + u"UPDATED.DAT"_s));
        } else {
            EXPECT_TRUE(result.completed()) << result.problemMessage().toStdString();
            // The program folder's stamp is still written when NETDIR's copy or the check note
            // cannot be.
            EXPECT_TRUE(qv::test::valueOf(ReadUpdatedStamp(programDir() + u"UPDATED.DAT"_s)).contains(u"DB Updated Last"_s));
        }
        // The planted thing must go, since a leftover would make the next case's plant fail.
        ASSERT_TRUE(QFile::remove(path));
        QFile::remove(programDir() + u"UPDATED.DAT"_s);
        QFile::remove(net + u"UPDATED.DAT"_s);
    }
}

} // namespace
