#include "BuilderJob.h"

#include "BuilderFixture.h"
#include "common/Database.h"
#include "common/FileReplacement.h"
#include "common/HistoryDatabase.h"

#include <gtest/gtest.h>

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
    const auto found = NetDirFolder(dir.path() + u"\\NET"_s, ini);
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    EXPECT_EQ(*found, dir.path() + u"/Net/"_s);
}

TEST(Confirmation, AMergeNamesTheFolderItEmpties)
{
    const QChar cr(13);
    const QString plain = ConfirmationText(false, u"/srv/qv/"_s);
    EXPECT_EQ(plain,
              u"You have selected to create a new database.  This will erase the current database, if one "
              "exists."_s +
                  cr + cr + u"Do you wish to proceeed?"_s);
    const QString merge = ConfirmationText(true, u"/srv/qv/"_s);
    EXPECT_TRUE(merge.contains(u"deletes everything in /srv/qv/ except Networks.Lst"_s))
        << merge.toStdString();
    EXPECT_TRUE(merge.endsWith(u"Do you wish to proceeed?"_s));
}

class BuilderJobTest : public ::testing::Test
{
protected:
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

    // A request whose loading is recorded and answered with the given report.
    JobRequest request(qv::Expected<LoadReport> answer = LoadReport())
    {
        JobRequest r;
        r.netDir = netDir();
        r.programDir = programDir();
        r.now = [this] { return QDateTime(QDate(2026, 5, 6), QTime(9, 0, 0)).addSecs(m_clockCalls++); };
        r.load = [this, answer](const LoadOptions& options, LoadProgress& progress) {
            m_loads << options;
            progress.status(u"loading"_s);
            return answer;
        };
        return r;
    }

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
    int m_clockCalls = 0;
};

TEST_F(BuilderJobTest, OnlyCreateWithUpdateTouchesNothing)
{
    JobRequest r = request();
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
        for (const qv::HistoryReadIndex& index : qv::historyReadIndexes())
            ASSERT_TRUE(db.value().exec(u"DROP INDEX "_s + index.name));
    }
    JobRequest r = request();
    r.createFresh = false;
    JobResult result = RunBuilderJob(r, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_EQ(m_progress.statuses(),
              QStringList({u"Altering Master database."_s, u"Updating Master database."_s,
                           u"Adding indexes to the history database (1 of 2)."_s,
                           u"Adding indexes to the history database (2 of 2)."_s, u"loading"_s}));
    EXPECT_EQ(m_progress.databaseValues().value(0), 0);
    EXPECT_EQ(m_progress.databaseValues().last(), 100);
    auto db = qv::Database::open(netDir() + u"TALYDATA.MDB"_s);
    EXPECT_TRUE(qv::missingHistoryReadIndexes(db.value()).value().isEmpty());
    db.value().close();

    // The next update finds them there and says nothing of them.
    RecordingProgress again;
    result = RunBuilderJob(r, again);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated);
    EXPECT_EQ(again.statuses(),
              QStringList({u"Altering Master database."_s, u"Updating Master database."_s, u"loading"_s}));
}

TEST_F(BuilderJobTest, AFreshJobCreatesUpgradesImportsLoadsAndStampsBothFolders)
{
    writeBytes(netDir() + u"TALYDATA.MDB"_s, "an old history that the fresh create replaces");
    writeBytes(netDir() + u"UserDefs.Prn"_s, "\"QV000002\",\"Leeds\",\"Sales\",\"Clerk\"\r\n");
    const JobResult result = RunBuilderJob(request(), m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_TRUE(result.completed());
    EXPECT_EQ(result.finalStatus(), u"Database Updated."_s);

    EXPECT_EQ(m_progress.statuses(), QStringList({u"Creating new database."_s, u"Altering Master database."_s,
                                                  u"Updating Master database."_s, u"loading"_s}));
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
    EXPECT_EQ(m_loads[0].keyCodeLimit, 260);
    EXPECT_EQ(m_loads[0].today, QDate(2026, 5, 6));

    // NETDIR's copy first, each with its own time.
    const QString netStamp = *ReadUpdatedStamp(netDir() + u"UPDATED.DAT"_s);
    const QString programStamp = *ReadUpdatedStamp(programDir() + u"UPDATED.DAT"_s);
    EXPECT_EQ(netStamp, UpdatedStampText(QDateTime(QDate(2026, 5, 6), QTime(9, 0, 1))));
    EXPECT_EQ(programStamp, UpdatedStampText(QDateTime(QDate(2026, 5, 6), QTime(9, 0, 2))));
}

TEST_F(BuilderJobTest, ARangeIsRoundedAndTheMasterImportCanBeLeftOut)
{
    JobRequest r = request();
    r.createFresh = false;
    r.universe = Universe::Range;
    r.startText = u"2.5"_s;
    r.endText = u"3.5"_s;
    r.updateMaster = false;
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
    const JobResult result = RunBuilderJob(r, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    ASSERT_EQ(m_loads.size(), 1);
    EXPECT_FALSE(m_loads[0].allUsers);
    EXPECT_EQ(m_loads[0].firstUser, 2);
    EXPECT_EQ(m_loads[0].lastUser, 4);
    EXPECT_EQ(m_progress.statuses(), QStringList({u"Altering Master database."_s, u"loading"_s}));
}

TEST_F(BuilderJobTest, FailedDaysAreCountedNamedAndLeaveNoTimeStamp)
{
    LoadReport report;
    report.daysLoaded = 3;
    for (int day = 1; day <= 7; ++day)
        report.failedDays << u"user 1, 2026010%1: a line could not be read"_s.arg(day);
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
    const QByteArray before("\"        DB Updated Last: 5/1/2026 8:00:00 AM\"\r\n");
    for (const QString& folder : {netDir(), programDir()})
        writeBytes(folder + u"UPDATED.DAT"_s, before);
    JobResult result;
    {
        const qv::test::WriteFault full(qv::WriteStep::Close, ENOSPC, u"UPDATED.DAT"_s);
        result = RunBuilderJob(request(), m_progress);
    }
    EXPECT_TRUE(result.completed());
    EXPECT_EQ(result.problemMessage(), u"UPDATED.DAT could not be written: Cannot write "_s + netDir() +
                                           u"UPDATED.DAT: No space left on device"_s);
    for (const QString& folder : {netDir(), programDir()})
        EXPECT_EQ(readBytes(folder + u"UPDATED.DAT"_s), before) << folder.toStdString();
}

TEST_F(BuilderJobTest, LinesPassedOverAreReportedButTheJobCompletes)
{
    LoadReport report;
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
    EXPECT_TRUE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
}

TEST_F(BuilderJobTest, AFailingStepStopsTheJobAndSaysWhichStep)
{
    const JobResult loadFailed =
        RunBuilderJob(request(qv::Expected<LoadReport>::failure(u"TALYDATA.MDB is locked"_s)), m_progress);
    EXPECT_EQ(loadFailed.outcome, JobResult::Outcome::Failed);
    EXPECT_EQ(loadFailed.error, u"Loading the history database: TALYDATA.MDB is locked"_s);
    EXPECT_TRUE(loadFailed.finalStatus().contains(u"TALYDATA.MDB is locked"_s));
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));

    QFile::remove(netDir() + u"MASTER.MDB"_s);
    m_loads.clear();
    const JobResult noUsers = RunBuilderJob(request(), m_progress);
    EXPECT_EQ(noUsers.outcome, JobResult::Outcome::Failed);
    EXPECT_TRUE(noUsers.error.startsWith(u"Reading the user database: "_s)) << noUsers.error.toStdString();
    EXPECT_TRUE(m_loads.isEmpty());
}

} // namespace
