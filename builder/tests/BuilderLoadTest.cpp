// The job and the window with the real loading of the history.
#include "BuilderFixture.h"
#include "tests/support/ReadValue.h"
#include "BuilderJob.h"
#include "common/Database.h"
#include "frmPellaxis.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/TestPrompter.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

// A fixed clock for every job and window here, so the stamp text each test expects can be rebuilt
// with UpdatedStampText(Now) and compared exactly.
const QDateTime Now(QDate(2026, 5, 6), QTime(9, 0, 0));

// A short working morning: one data line a minute with a few keystrokes.
QStringList morning()
{
    // Builds five data lines, minutes 0 to 4 of hour 9, with keystrokes of 40 plus the minute
    // (minute 3 gives 43), so any one call yields a single day with activity for one user.
    QStringList lines;
    for (int minute = 0; minute < 5; ++minute) {
        qv::test::AlertMinute counters;
        counters.keystrokes = 40 + minute;
        counters.keyWork = 1;
        lines << qv::test::alertDataLine(9, minute, counters, minute + 1);
    }
    return lines;
}

// (User_Num, Data_Date) of the day totals in AlertSystem.
std::set<std::pair<int, int>> alertDays(const QString& netDir)
{
    std::set<std::pair<int, int>> days;
    // EXPECT rather than ASSERT because gtest's ASSERT macros need a void function, and this
    // helper returns a value; on failure it returns an empty set so the caller's comparison fails
    // visibly.
    auto db = qv::Database::openReadOnly(netDir + u"TALYDATA.MDB"_s);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return days;
    // Filtering on Data_Hour '00' keeps one row per user and day, so each loaded day shows up as a
    // single (user, date) pair.
    auto rows = db.value().select(u"SELECT User_Num, Data_Date FROM AlertSystem WHERE Data_Hour = '00'"_s);
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    // Checking rows first stops next() from being called on a failed query.
    while (rows && rows.value().next())
        days.insert({rows.value().value(0).toInt(), rows.value().value(1).toInt()});
    return days;
}

// Each test gets its own temporary root that is removed afterwards, so the networks and databases
// never carry over between tests.
class BuilderLoadTest : public ::testing::Test
{
protected:
    // Directory arguments are passed with a trailing slash because file names such as TALYDATA.MDB
    // are appended to them directly.
    QString path(const QString& relative) const { return m_root.path() + u'/' + relative; }

    QTemporaryDir m_root;
    RecordingProgress m_progress;
};

TEST_F(BuilderLoadTest, AMergedNetworkLoadsEachUsersLogsUnderTheNewNumber)
{
    // The blank second slot is not a real user, so net1 yields three merged users: Adams 1, Baker
    // 2, Clark 3.
    makeNetwork(path(u"net1/"_s), {person(u"Adams"_s, u"Ann"_s), person(QString(), QString()),
                                   person(u"Baker"_s, u"Bob"_s), person(u"Clark"_s, u"Cy"_s)});
    makeNetwork(path(u"net2/"_s), {person(u"Davis"_s, u"Di"_s)});
    qv::UserRecord evans = person(u"Evans"_s, u"Eve"_s);
    // Evans has user number 1001, and his logs below are written under the 001000 subfolder of
    // net2 rather than directly beside the other user folders.
    evans.subDir = u"QV001001.DIR"_s;
    addUser(path(u"net2/"_s), evans);
    // QV000003.DIR is Baker's old folder, so this day must come back under his new number 2.
    qv::test::LogWriter(path(u"net1/QV000003.DIR"_s)).writeAlertLog(QDate(2026, 4, 1), morning());
    qv::test::LogWriter(path(u"net2/QV000001.DIR"_s)).writeAlertLog(QDate(2026, 4, 2), morning());
    qv::test::LogWriter(path(u"net2/001000/QV001001.DIR"_s)).writeAlertLog(QDate(2026, 4, 3), morning());
    QDir().mkpath(path(u"merged"_s));

    JobRequest request;
    request.netDir = path(u"merged/"_s);
    request.programDir = path(u"prog/"_s);
    QDir().mkpath(request.programDir);
    request.universe = Universe::MultipleNetworks;
    // The first merged network contributes its users first, so Davis and Evans from net2 follow as
    // 4 and 5.
    request.networks = {{path(u"net1/"_s), u"AB"_s, u"One"_s}, {path(u"net2/"_s), u"CD"_s, u"Two"_s}};
    request.now = [] { return Now; };
    const JobResult result = RunBuilderJob(request, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_TRUE(result.completed()) << result.problemMessage().toStdString();
    // Five is Adams, Baker and Clark from net1 plus Davis and Evans from net2; the blank slot is
    // not counted.
    EXPECT_EQ(result.merge.usersMerged, 5);

    // Baker (old 3) is user 2, Davis user 4, Evans (old 1001) user 5.
    EXPECT_EQ(alertDays(request.netDir),
              (std::set<std::pair<int, int>>{{2, 20260401}, {4, 20260402}, {5, 20260403}}));
    EXPECT_TRUE(qv::test::valueOf(ReadUpdatedStamp(request.netDir + u"UPDATED.DAT"_s)).contains(u"DB Updated Last"_s));
}

// A user whose last name merely begins with "z-" is merged, but group files keep such names for
// free slots: the job says so and still completes.
TEST_F(BuilderLoadTest, AMergedUserKeptOutOfTheGroupFilesIsANoticeAndTheStampIsWritten)
{
    makeNetwork(path(u"net1/"_s), {person(u"Adams"_s, u"Ann"_s), person(u"z-Zed"_s, u"Zoe"_s)});
    // The logs go into the folder of the z- user, second slot, to show they still load.
    qv::test::LogWriter(path(u"net1/QV000002.DIR"_s)).writeAlertLog(QDate(2026, 4, 1), morning());
    QDir().mkpath(path(u"merged"_s));
    QDir().mkpath(path(u"prog"_s));

    JobRequest request;
    request.netDir = path(u"merged/"_s);
    request.programDir = path(u"prog/"_s);
    request.universe = Universe::MultipleNetworks;
    request.networks = {{path(u"net1/"_s), u"AB"_s, u"One"_s}};
    request.now = [] { return Now; };
    const JobResult result = RunBuilderJob(request, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_TRUE(result.completed()) << result.problemMessage().toStdString();
    EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.");
    const QString message = result.problemMessage();
    // The notice has to name the count, the user, the folder and both group files that left him
    // out.
    for (const QString& part : {u"1 merged user(s) are not in the group files:"_s, u"z-Zed, Zoe"_s,
                                u"QV000002.DIR"_s, u"Everyone.grp and One.Grp"_s})
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
    // The stamp files were written, so the notice must not report a problem with UPDATED.DAT.
    EXPECT_FALSE(message.contains(u"UPDATED.DAT"_s)) << message.toStdString();
    EXPECT_EQ(qv::test::valueOf(ReadUpdatedStamp(request.netDir + u"UPDATED.DAT"_s)), UpdatedStampText(Now));
    EXPECT_EQ(qv::test::valueOf(ReadUpdatedStamp(request.programDir + u"UPDATED.DAT"_s)), UpdatedStampText(Now));
    // Only Adams appears in Everyone.grp, prefixed with the network code AB given in the request.
    EXPECT_EQ(memberIds(groupMembers(request.netDir + u"Everyone.grp"_s)),
              QStringList({u"QV000001.DIR=AB000001"_s}));
    // The user's logs are loaded under the new number all the same.
    EXPECT_EQ(alertDays(request.netDir), (std::set<std::pair<int, int>>{{2, 20260401}}));
}

TEST_F(BuilderLoadTest, TheWindowCreatesAndLoadsThenShowsTheStampAtTheNextStart)
{
    // Unlike the merge tests, the window works on a single network built in place, found through
    // the program directory in the context.
    qv::NetworkBuilder network(m_root.path());
    ASSERT_TRUE(network.writeIniFiles().ok());
    ASSERT_TRUE(network.writeUsers({person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s)}).ok());
    const QString netDir = network.netDir();
    const QString programDir = network.programDir();
    qv::test::LogWriter(netDir + u"QV000001.DIR"_s).writeAlertLog(QDate(2026, 4, 1), morning());
    qv::test::LogWriter(netDir + u"QV000002.DIR"_s).writeAlertLog(QDate(2026, 4, 2), morning());

    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = programDir;
    context.prompter = &prompter;
    context.now = [] { return Now; };
    {
        // The window lives in its own block, so the database and stamp files below are checked
        // only after it is destroyed.
        frmPellaxis window(context);
        window.show();
        // The answer is queued before the click so the one question the run asks is answered Yes
        // without blocking the test.
        prompter.queueAnswer(qv::AnswerYes);
        QSignalSpy finished(&window, &frmPellaxis::jobFinished);
        window.cmdExecute->click();
        // The count check covers a job that already signalled during click(), which wait() would
        // otherwise miss and time out on.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
        // Exactly one message is expected, the question answered above; the joined texts are
        // printed if more appear.
        EXPECT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u'\n').toStdString();
        EXPECT_EQ(window.lblMessage->text(), u"Status: Database Updated."_s);
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(alertDays(netDir), (std::set<std::pair<int, int>>{{1, 20260401}, {2, 20260402}}));
    const QString stamp = UpdatedStampText(Now);
    EXPECT_EQ(qv::test::valueOf(ReadUpdatedStamp(netDir + u"UPDATED.DAT"_s)), stamp);
    EXPECT_EQ(qv::test::valueOf(ReadUpdatedStamp(programDir + u"UPDATED.DAT"_s)), stamp);

    // A second window from the same context stands for the next start: it reads the stamp into its
    // title and offers and selects the second freshness option.
    frmPellaxis next(context);
    EXPECT_EQ(next.windowTitle(), u"Tessaron"_s + stamp);
    EXPECT_TRUE(next.optFresh[1]->isEnabled());
    EXPECT_TRUE(next.optFresh[1]->isChecked());
}

// The demo network's generated logs are in the format the loader reads: every line is taken,
// every real user gets days, and the users' actions, entries and notes become rows.
TEST_F(BuilderLoadTest, TheDemoNetworkLoadsWholeWithItsUsersNotes)
{
    qv::NetworkBuilder network(m_root.path());
    const QDate lastDay(2026, 3, 20);
    ASSERT_TRUE(network.writeDemoNetwork(QString(), lastDay).ok());

    JobRequest request;
    request.netDir = network.netDir();
    request.programDir = network.programDir();
    // The clock is the morning after the last generated day, so no day lies ahead of it and
    // daysNotYet must be zero.
    request.now = [lastDay] { return QDateTime(lastDay.addDays(1), QTime(7, 0)); };
    const JobResult result = RunBuilderJob(request, m_progress);
    ASSERT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_TRUE(result.completed()) << result.problemMessage().toStdString();
    // The skipped lines are joined into the failure message so a format mismatch shows which lines
    // were rejected.
    EXPECT_EQ(result.load.linesSkipped, 0) << result.load.skippedLines.join(u'\n').toStdString();
    EXPECT_EQ(result.load.daysNotYet, 0);

    std::set<int> users;
    for (const auto& [user, day] : alertDays(request.netDir))
        users.insert(user);
    // Real users are the demo slots with a last name; each must have at least one loaded day.
    int realUsers = 0;
    for (const qv::UserRecord& slot : qv::NetworkBuilder::demoUsers())
        realUsers += slot.lastName.isEmpty() ? 0 : 1;
    EXPECT_EQ(int(users.size()), realUsers);

    auto db = qv::Database::openReadOnly(request.netDir + u"TALYDATA.MDB"_s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // Each of these three tables must have at least one row after the load.
    for (const QString& table : {u"QVSystemUsage"_s, u"UserNotes"_s, u"ProjectNotes"_s}) {
        auto rows = db.value().select(u"SELECT count(*) FROM "_s + table);
        ASSERT_TRUE(rows.ok() && rows.value().next()) << table.toStdString();
        EXPECT_GT(rows.value().value(0).toInt(), 0) << table.toStdString();
    }
    // A Note_Id above zero picks out the notes rows that carry a note rather than a zero id.
    auto noted = db.value().select(u"SELECT count(*) FROM UserNotes WHERE Note_Id > 0"_s);
    ASSERT_TRUE(noted.ok() && noted.value().next());
    EXPECT_GT(noted.value().value(0).toInt(), 0);
}

} // namespace
