// What the job's closing box says of users whose folders are not as a load can read them: a
// thousand folder read for no user is named once, with the roster's users whose folders lie in it;
// a user folder made while the job ran (a new user's first login) and a user deleted from the
// roster while the job ran are one calm line each, and keep UPDATED.DAT from nothing; a log dated
// a year ahead is named with its date and not loaded.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/LogWriter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::activityDataLine;
using qv::test::alertDataLine;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate Today(2026, 4, 20);

// A network of users 1 to 3 in NETDIR, 1001, 1005 and 1010 in the thousand folder 001000 and 2001
// in 002000, all on the roster.
class UsersNetwork
{
public:
    explicit UsersNetwork(const QString& root) : m_root(root)
    {
        makeNetwork(netDir(), {person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s), person(u"Clark"_s, u"Cy"_s)});
        for (const int user : {1001, 1005, 1010, 2001}) {
            qv::UserRecord record = person(u"Far"_s, QString::number(user));
            record.subDir = qv::subDirForNumber(user);
            addUser(netDir(), record);
        }
        QDir().mkpath(programDir());
    }

    QString netDir() const { return m_root + u"/net/"_s; }
    QString programDir() const { return m_root + u"/prog/"_s; }
    QString stamp() const { return programDir() + u"UPDATED.DAT"_s; }
    QString userFolder(int user) const
    {
        return netDir() + qv::UserDirPath(qv::subDirForNumber(user)).replace(u'\\', u'/');
    }

    // An alert and an activity log of the day.
    void writeDay(int user, const QDate& day) const
    {
        qv::test::AlertMinute minute;
        minute.keystrokes = user * 100 + day.day();
        const LogWriter logs(userFolder(user));
        logs.write(u"QVL"_s, day, {alertDataLine(9, day.day(), minute)});
        logs.write(u"QVT"_s, day, {activityDataLine(9, day.day(), u"Mail"_s, u"mail.exe"_s, {{8, user}, {65, 1}})});
    }

    JobResult run(bool fresh, const ReadPointHook& readPoint = {}) const
    {
        JobRequest request = updateJobRequest(netDir(), programDir(), Today, 60000);
        request.createFresh = fresh;
        request.load = [readPoint](const LoadOptions& options, LoadProgress& progress) {
            LoadOptions reading = options;
            reading.readPoint = readPoint;
            return LoadHistoryDatabase(reading, progress);
        };
        RecordingProgress progress;
        return RunBuilderJob(request, progress);
    }

    // The history's rows of the user in the table (AlertSystem or ActivitySystem).
    int rows(int user, const QString& table = u"AlertSystem"_s) const
    {
        auto db = qv::Database::openReadOnly(netDir() + qv::HistoryDbFileName);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        if (!db)
            return -1;
        return db.value().value(u"SELECT COUNT(*) FROM "_s + table + u" WHERE User_Num = ?"_s, {user})->toInt();
    }

private:
    QString m_root;
};

} // namespace

// A thousand folder that is a link to another thousand folder or to NETDIR: judged once and named
// once, with the roster's users whose folders lie in it (those with days in the history first),
// never the slots no roster holds; the users in it keep the rows they had, the others load.
TEST(ClosingBoxUsers, AThousandFolderReadForNoUserIsNamedOnceWithTheRostersUsersInIt)
{
    QTemporaryDir root;
    const struct
    {
        const char* name;
        bool toNetDir; // else to the thousand folder 002000
    } cases[] = {
        {"a link to another thousand folder", false},
        {"a link to NETDIR", true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UsersNetwork network(root.path() + u"/case%1"_s.arg(++round));
        for (const int user : {1, 1010, 2001})
            network.writeDay(user, QDate(2026, 4, 6));
        ASSERT_EQ(network.run(true).finalStatus().toStdString(), "Database Updated.");
        const int rowsOf1010 = network.rows(1010);
        const int rowsOf2001 = network.rows(2001);
        ASSERT_GT(rowsOf1010, 0);
        ASSERT_TRUE(QFile::remove(network.stamp()));

        const QString thousand = network.netDir() + u"001000"_s;
        qv::test::replaceWithLink(thousand, c.toNetDir ? network.netDir() : network.netDir() + u"002000"_s);
        for (const int user : {1, 2001})
            network.writeDay(user, QDate(2026, 4, 7));
        const JobResult result = network.run(false);

        const QString where = c.toNetDir ? network.netDir().chopped(1) + u", the network folder"_s
                                         : network.netDir() + u"002000, a thousand folder"_s;
        EXPECT_EQ(result.load.thousandFoldersNotRead.join(u'\n').toStdString(),
                  QString(thousand + u" leads to "_s + where +
                   u": it is read for no user. The roster's users whose folders lie in it (those with days in the "
                   u"history first): 1010, 1001, 1005."_s)
                      .toStdString());
        EXPECT_TRUE(result.load.foldersNotRead.isEmpty()) << result.load.foldersNotRead.join(u'\n').toStdString();
        EXPECT_EQ(result.finalStatus().toStdString(),
                  "Database Updated with problems: 1 thousand folder(s) read for no user.");
        const QString box = result.problemMessage();
        EXPECT_TRUE(box.contains(u"1 thousand folder(s) are read for no user; the logs of the users whose folders lie "
                                 u"in them were not loaded:\r"_s + result.load.thousandFoldersNotRead.value(0)))
            << box.toStdString();
        EXPECT_FALSE(box.contains(u"QV001002"_s)) << "a slot no roster holds: " << box.toStdString();
        EXPECT_FALSE(QFileInfo::exists(network.stamp()));
        EXPECT_EQ(network.rows(1010), rowsOf1010) << "the rows it had stay";
        EXPECT_EQ(network.rows(1001), 0);
        EXPECT_EQ(network.rows(2001), 2 * rowsOf2001) << "the user of 002000 loads its second day";
    }
}

// A user folder that was not there at the job's first look and is there when the activity logs are
// read (a new user's first login during an update), empty or holding logs: a user without a folder
// for this job. Nothing of it is loaded; a folder holding logs is one calm line; the job reads
// "Database Updated." and writes UPDATED.DAT; the next update loads its logs.
TEST(ClosingBoxUsers, AFolderMadeWhileTheJobRanIsLeftToTheNextUpdate)
{
    QTemporaryDir root;
    const struct
    {
        const char* name;
        std::optional<QDate> day; // of the logs the folder holds when it appears
    } cases[] = {
        {"empty", std::nullopt},
        {"holding its first day's logs", Today},
        {"holding an earlier day's logs", QDate(2026, 4, 19)},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UsersNetwork network(root.path() + u"/case%1"_s.arg(++round));
        network.writeDay(1, QDate(2026, 4, 6));
        ASSERT_TRUE(QDir(network.userFolder(3)).removeRecursively());
        int looks = 0;
        const JobResult result = network.run(true, [&](ReadPoint point, int user) {
            if (point != ReadPoint::BeforeFolder || user != 3 || ++looks != 2)
                return;
            ASSERT_TRUE(QDir().mkpath(network.userFolder(3)));
            if (c.day)
                network.writeDay(3, *c.day);
        });
        ASSERT_EQ(looks, 2) << "the folder was made between the passes";
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.");
        EXPECT_TRUE(result.load.foldersChanged.isEmpty()) << result.load.foldersChanged.join(u'\n').toStdString();
        const QStringList calm = c.day ? QStringList{u"user 3: "_s + network.userFolder(3) +
                                                     u" appeared while the job ran: its logs are loaded by the next "
                                                     u"update."_s}
                                       : QStringList();
        EXPECT_EQ(result.load.foldersCome.join(u'\n').toStdString(), calm.join(u'\n').toStdString());
        EXPECT_EQ(result.problemMessage().contains(u"1 user folder(s) were made while the job ran (a new user's first "
                                                   u"login); their logs are loaded by the next update:\r"_s +
                                                   calm.value(0)),
                  c.day.has_value())
            << result.problemMessage().toStdString();
        EXPECT_TRUE(QFileInfo::exists(network.stamp()));
        EXPECT_EQ(network.rows(3), 0);

        const JobResult next = network.run(false);
        EXPECT_EQ(next.finalStatus().toStdString(), "Database Updated.");
        EXPECT_TRUE(next.load.foldersCome.isEmpty());
        EXPECT_EQ(network.rows(3) > 0, c.day && *c.day < Today) << "the day is loaded once it is over";
    }
}

// A user deleted in the console while the job ran (the slot freed and the folder emptied, or the
// folder removed): one calm line instead of what the job could not read of the user; what was
// loaded of the user stays, and the job reads "Database Updated." and writes UPDATED.DAT.
TEST(ClosingBoxUsers, AUserDeletedWhileTheJobRanIsOneCalmLine)
{
    QTemporaryDir root;
    const struct
    {
        const char* name;
        ReadPoint point; // of user 2, in the pass below
        int pass;
        bool folderRemoved; // else emptied, as the console's deletion leaves it
        bool alertLoaded;   // the rows of its alert logs stay
    } cases[] = {
        {"while its alert logs are read", ReadPoint::BeforeReading, 1, false, false},
        {"between the passes, its folder removed", ReadPoint::BeforeFolder, 2, true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UsersNetwork network(root.path() + u"/case%1"_s.arg(++round));
        for (const int day : {6, 7, 8})
            network.writeDay(2, QDate(2026, 4, day));
        int pass = 0;
        const JobResult result = network.run(true, [&](ReadPoint point, int user) {
            if (user != 2)
                return;
            if (point == ReadPoint::BeforeFolder)
                ++pass;
            if (point != c.point || pass != c.pass)
                return;
            auto users = qv::UserDatabase::open(network.netDir() + qv::MasterDbFileName);
            ASSERT_TRUE(users.ok()) << users.error().toStdString();
            const auto rows = users.value().users(qv::UserOrder::SubDir);
            ASSERT_TRUE(rows.ok());
            const auto row = std::find_if(rows->cbegin(), rows->cend(),
                                          [](const qv::UserRecord& r) { return r.userNumber() == 2; });
            ASSERT_NE(row, rows->cend());
            ASSERT_TRUE(users.value().freeSlot(row->rowId, 2).ok());
            if (c.folderRemoved) {
                ASSERT_TRUE(QDir(network.userFolder(2)).removeRecursively());
            } else {
                ASSERT_EQ(qv::emptyUserFolder(network.netDir(), qv::subDirForNumber(2)).deleted, 6);
            }
        });
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.");
        EXPECT_EQ(result.load.usersDeleted.join(u'\n').toStdString(), QString(u"user 2: "_s + network.userFolder(2)).toStdString());
        for (const QStringList* lines : {&result.load.passedOverLogs, &result.load.foldersChanged})
            EXPECT_TRUE(lines->isEmpty()) << lines->join(u'\n').toStdString();
        EXPECT_TRUE(result.problemMessage().contains(
            u"1 user(s) were deleted from the roster while the job ran; what was loaded of them stays, and what the "
            u"job could no longer read of them was not loaded:\ruser 2: "_s +
            network.userFolder(2)))
            << result.problemMessage().toStdString();
        EXPECT_TRUE(QFileInfo::exists(network.stamp()));
        EXPECT_EQ(network.rows(2) > 0, c.alertLoaded);
        EXPECT_EQ(network.rows(2, u"ActivitySystem"_s), 0);
    }
}

// A log whose date is a year ahead (a workstation whose clock is wrong by a year; an old-form log
// whose last-write time, read in this time zone, falls in the next year) is not loaded, and the
// closing box names it once with its date; the job still reads "Database Updated.".
TEST(ClosingBoxUsers, ALogDatedAYearAheadIsNamedWithItsDate)
{
    QTemporaryDir root;
    const UsersNetwork network(root.path());
    network.writeDay(1, QDate(2026, 4, 6));
    const LogWriter logs(network.userFolder(2));
    const QString ahead = logs.write(u"QVL"_s, QDate(2027, 3, 1), {alertDataLine(9, 0, {})}, LogNameForm::Old);
    const QString tomorrow = logs.write(u"QVL"_s, Today.addDays(1), {alertDataLine(9, 0, {})});
    const JobResult result = network.run(true);

    EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.");
    EXPECT_EQ(result.load.logsAhead.join(u'\n').toStdString(),
              QString(u"user 2: "_s + ahead + u" is dated 2027-03-01 (by its last-write time)"_s).toStdString())
        << "tomorrow's log is no clock's fault: " << tomorrow.toStdString();
    EXPECT_TRUE(result.problemMessage().contains(u"1 log(s) are dated after tomorrow, so they are loaded only once that "
                                                 u"day is over; check the clock of the workstation that wrote them:\r"_s +
                                                 result.load.logsAhead.value(0)))
        << result.problemMessage().toStdString();
    EXPECT_EQ(network.rows(2), 0);
    EXPECT_GT(network.rows(1), 0);
    EXPECT_TRUE(QFileInfo::exists(network.stamp()));
}
