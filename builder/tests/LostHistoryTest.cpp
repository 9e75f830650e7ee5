// What a fresh create cannot get back: the user-days of the history whose logs the user folders no
// longer list.
#include "LostHistory.h"

#include "BuilderFixture.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

class LostHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Users 1 to 3 and 5, user 4 a free slot; user 9 has no row.
        ASSERT_TRUE(m_network
                        .writeUsers({person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s),
                                     person(u"Clark"_s, u"Cy"_s), person(QString(), QString()),
                                     person(u"Evans"_s, u"Eve"_s)},
                                    false)
                        .ok());
        ASSERT_TRUE(qv::CreateHistoryDatabase(history()).ok());
    }

    QString netDir() const { return m_network.netDir(); }
    QString history() const { return netDir() + qv::HistoryDbFileName; }

    // Day totals in AlertSystem and key rows in ActivitySystem for the (user, yyyymmdd) pairs.
    void addRows(const QList<std::pair<int, int>>& alert, const QList<std::pair<int, int>>& activity)
    {
        auto db = qv::Database::open(history());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        auto writer = qv::HistoryWriter::open(db.value());
        ASSERT_TRUE(writer.ok());
        qv::Transaction t(db.value());
        for (const auto& [user, date] : alert)
            ASSERT_TRUE(writer.value().addAlertRow(user, date, 0, qv::AlertValues{}));
        for (const auto& [user, date] : activity) {
            qv::ActivityRow row;
            row.userNum = user;
            row.date = date;
            row.keyNum = 8;
            row.keyCount = 3;
            ASSERT_TRUE(writer.value().addActivityRow(row));
        }
        ASSERT_TRUE(t.commit());
    }

    void writeLog(int user, const QString& extension, const QDate& day, LogNameForm form = LogNameForm::New)
    {
        LogWriter(m_network.userFolder(user)).write(extension, day, {u"STA"_s}, form);
    }

    QTemporaryDir m_root;
    qv::NetworkBuilder m_network{m_root.path()};
};

TEST_F(LostHistoryTest, CountsTheUserDaysWhoseLogsAreGone)
{
    const QDate may4(2026, 5, 4);
    const QDate may5(2026, 5, 5);
    addRows({{1, 20260504},
             {1, 20260505},
             {2, 20260504},
             {2, 20260505},
             {4, 20260504},
             {5, 20260504},
             {9, 20260501},
             {9, 20260502}},
            {{1, 20260504}, {2, 20260505}, {3, 20260504}});
    // User 1: every log there. User 2: 5 May archived, both kinds (one user-day). User 3: its
    // activity day has an alert log only. User 4, a free slot now: its day counts, log or not.
    // User 5: an old-form log stands for 4 May. User 9: no row, both days count.
    writeLog(1, qv::AlertLogExtension, may4);
    writeLog(1, qv::AlertLogExtension, may5);
    writeLog(1, qv::ActivityLogExtension, may4);
    writeLog(2, qv::AlertLogExtension, may4);
    writeLog(3, qv::AlertLogExtension, may4);
    writeLog(4, qv::AlertLogExtension, may4);
    writeLog(5, qv::AlertLogExtension, may4, LogNameForm::Old);

    const LostHistory lost = CountLostHistory(netDir());
    EXPECT_EQ(lost.unreadable.toStdString(), "");
    EXPECT_EQ(lost.userDays, 1 + 1 + 1 + 2);
}

// A user folder linked elsewhere is read there; one that leads to another user's folder is read for
// no user: named, its days not counted.
TEST_F(LostHistoryTest, AFolderLinkedElsewhereIsReadAndOneReadForNoUserIsNamed)
{
    const QDate may4(2026, 5, 4);
    addRows({{1, 20260504}, {2, 20260504}, {3, 20260504}, {3, 20260505}}, {});
    for (const int user : {1, 2})
        writeLog(user, qv::AlertLogExtension, may4);
    qv::test::moveAndLinkBack(m_network.userFolder(2), m_root.path() + u"/elsewhere/QV000002.DIR"_s);
    qv::test::replaceWithLink(m_network.userFolder(3), m_network.userFolder(1));
    if (HasFatalFailure())
        return;

    const LostHistory lost = CountLostHistory(netDir());
    EXPECT_EQ(lost.userDays, 0);
    ASSERT_EQ(lost.foldersNotRead.size(), 1);
    const QString named = lost.foldersNotRead[0];
    EXPECT_TRUE(named.startsWith(netDir() + u"QV000003.DIR leads to "_s + netDir() + u"QV000001.DIR"_s))
        << named.toStdString();
}

// A thousand folder that leads to NETDIR is named once, with the users of the roster whose days
// the history holds there, never once per user.
TEST_F(LostHistoryTest, AThousandFolderReadForNoUserIsNamedOnce)
{
    for (const int user : {1001, 1005}) {
        qv::UserRecord record = person(u"Far"_s, QString::number(user));
        record.subDir = qv::subDirForNumber(user);
        addUser(netDir(), record);
    }
    addRows({{1001, 20260504}, {1005, 20260504}, {1005, 20260505}}, {});
    qv::test::replaceWithLink(netDir() + u"001000"_s, netDir());
    if (HasFatalFailure())
        return;

    const LostHistory lost = CountLostHistory(netDir());
    EXPECT_EQ(lost.userDays, 0);
    EXPECT_EQ(lost.foldersNotRead.join(u'\n').toStdString(),
              QString(netDir() + u"001000 leads to "_s + netDir().chopped(1) +
               u", the network folder: it is read for no user. The roster's users whose folders lie in it (those "
               u"with days in the history first): 1001, 1005."_s)
                  .toStdString());
}

// The count lists each user's logs as a load reads them: a log that is a link to another user's log
// is no log of its user, and a user folder swapped for a link to another user's folder is judged
// when it is opened (read for no user) and, once open, listed through the folder so opened.
TEST_F(LostHistoryTest, TheCountListsTheLogsALoadReads)
{
    addRows({{1, 20260504}, {2, 20260504}, {3, 20260504}}, {});
    for (const int user : {1, 3})
        writeLog(user, qv::AlertLogExtension, QDate(2026, 5, 4));
    const QString other = m_network.userFolder(2).chopped(1);
    QDir().mkpath(other);
    ASSERT_EQ(::symlink("../QV000001.DIR/20260504.QVL", QFile::encodeName(other + u"/20260504.QVL"_s).constData()), 0);
    const QString folder = m_network.userFolder(3).chopped(1);
    const QString aside = m_root.path() + u"/aside"_s;
    const struct
    {
        const char* name;
        std::optional<ReadPoint> swapAt; // where user 3's folder becomes a link to user 2's
        int userDays;                    // user 2's day, and user 3's when it is read elsewhere
        int foldersNotRead;
    } cases[] = {
        {"no swap", std::nullopt, 1, 0},
        {"swapped before the folder is opened", ReadPoint::BeforeFolder, 1, 1},
        {"swapped once it is open, before the listing", ReadPoint::BeforeListing, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool swapped = false;
        const LostHistory lost = CountLostHistory(netDir(), [&](ReadPoint point, int user) {
            if (user == 3 && point == c.swapAt) {
                ASSERT_TRUE(QDir().rename(folder, aside));
                ASSERT_TRUE(QFile::link(other, folder));
                swapped = true;
            }
        });
        if (swapped) {
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir().rename(aside, folder));
        }
        EXPECT_EQ(swapped, c.swapAt.has_value());
        EXPECT_EQ(lost.userDays, c.userDays);
        EXPECT_EQ(lost.foldersNotRead.size(), c.foldersNotRead);
    }
}

// A history that cannot be read, or a file of another kind at its name, is said in the job's
// words, naming the file; nothing is counted.
TEST_F(LostHistoryTest, NothingIsLostWithoutAHistoryAndAnUnreadableOneIsSaid)
{
    ASSERT_TRUE(QFile::remove(history()));
    EXPECT_EQ(CountLostHistory(netDir()).userDays, 0);
    EXPECT_TRUE(CountLostHistory(netDir()).unreadable.isEmpty());

    const struct
    {
        const char* name;
        std::function<void()> make;
        QString says; // empty: only that it names the file
    } cases[] = {
        {"not a database", [this] { writeBytes(history(), QByteArray(4096, 'x')); }, {}},
        {"a group file",
         [this] { ASSERT_TRUE(qv::GroupFile::create(history()).ok()); },
         history() + u" is not a history database: it holds Members"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(history());
        c.make();
        const LostHistory lost = CountLostHistory(netDir());
        EXPECT_EQ(lost.userDays, 0);
        EXPECT_TRUE(lost.unreadable.contains(history())) << lost.unreadable.toStdString();
        if (!c.says.isEmpty()) {
            EXPECT_EQ(lost.unreadable.toStdString(), c.says.toStdString());
        }
    }
}

} // namespace
