/*
 * Checks LoadCurrentUser, which fills a CurrentUser from a network's ini files, user list, log
 * folder and history database and resets a ReportGrid to its not-yet-run message. The fixture
 * builds one user, Ann, with two alert logs, one activity log and two history rows, and recorder
 * turns the window's five callbacks into a list of events so their order can be compared. Later
 * tests cover refused user folders, logs that are passed over and the notice naming them, display
 * names, and where the folders of high user numbers lie.
 */
#include "logreports/CurrentUser.h"

#include "common/Dates.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/files/ReadBounds.h"
#include "common/report/ReportGrid.h"
#include "logreports/LogLists.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

class CurrentUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // List entries spell out weekdays and months in this locale, so the expected date texts
        // depend on it; TearDown puts the default back.
        qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(network.writeIniFiles());
        qv::UserRecord ann;
        ann.firstName = u"Ann"_s;
        ann.middleInit = u"Q"_s;
        ann.lastName = u"Lee"_s;
        ann.subDir = u"QV000001.DIR"_s;
        ann.userId = u"ANN"_s;
        ASSERT_TRUE(network.writeUsers({ann}));
        const qv::test::LogWriter logs(network.userFolder(1));
        logs.writeAlertLog(QDate(1999, 12, 31), {u"STA"_s});
        logs.writeAlertLog(QDate(2000, 1, 5), {u"STA"_s});
        logs.writeActivityLog(QDate(2000, 1, 5), {u"001 0800 x"_s});

        ASSERT_TRUE(qv::CreateHistoryDatabase(network.netDir() + u"TALYDATA.MDB"_s));
        auto db = qv::Database::open(network.netDir() + u"TALYDATA.MDB"_s);
        auto writer = qv::HistoryWriter::open(db.value());
        // Rows are added newest first, yet the loaded userDbDates must come out oldest first.
        for (int date : {20000105, 19991231})
            ASSERT_TRUE(writer.value().addAlertRow(1, date, 0, qv::AlertValues{}));
    }
    void TearDown() override { qv::setDisplayLocale(QLocale()); }

    CurrentUserInput input(const QString& subDir) const
    {
        CurrentUserInput in;
        // The names carry stray blanks, which the load trims to give "Ann Q. Lee".
        in.firstName = u"Ann "_s;
        in.middleInitial = u"Q"_s;
        in.lastName = u" Lee"_s;
        in.subDir = subDir;
        in.netDir = network.netDir();
        in.qvnetIni = network.iniDir() + u"QVNET.INI"_s;
        in.dates = DateTexts::english();
        return in;
    }

    // The window's side, as a list of what happened in order; the user shown by name and the
    // sizes of the three day lists.
    CurrentUserWindow recorder()
    {
        // The callbacks in order: the loading flag, a busy text, the loaded user, hiding and
        // refreshing; show records the name and the sizes of the alert, database and activity day
        // lists.
        return {[this](bool on) { events << (on ? u"loading"_s : u"loaded"_s); },
                [this](const QString& text) { events << u"busy "_s + text; },
                [this](const CurrentUser& u) {
                    events << u"show %1 %2/%3/%4"_s.arg(u.selectedUserName)
                                  .arg(u.alertLogs.entries.size())
                                  .arg(u.databaseDates.userDays.entries.size())
                                  .arg(u.activityLogs.entries.size());
                },
                [this] { events << u"hide"_s; }, [this] { events << u"refresh"_s; }};
    }

    QTemporaryDir dir;
    qv::NetworkBuilder network{dir.path()};
    qv::ReportGrid viewer;
    QStringList events;
};

TEST_F(CurrentUserTest, LoadsNameListsDatabaseDaysAndTheEmptyViewer)
{
    viewer.setText(5, 30, u"an old report"_s);
    CurrentUser user;
    // The user folder is padded with blanks, which the load trims before use.
    const qv::Status loaded = LoadCurrentUser(input(u" QV000001.DIR "_s), user, viewer, recorder());
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();

    EXPECT_EQ(user.selectedUserName, u"Ann Q. Lee"_s);
    EXPECT_EQ(user.reportCompany, u"Demo Company"_s);
    EXPECT_EQ(user.reportUserName, u"Demo Administrator"_s);
    EXPECT_EQ(user.subDir, u"QV000001.DIR"_s);
    EXPECT_TRUE(user.passedOver.isEmpty());

    ASSERT_EQ(user.alertLogs.entries.size(), 2);
    EXPECT_TRUE(user.alertLogs.entries[1].startsWith(u"00-01-05  -  Wednesday, January 5, 2000"_s));
    // The newest alert log is selected, while no database day is (-1).
    EXPECT_EQ(user.alertLogs.selected, 1);
    ASSERT_EQ(user.activityLogs.entries.size(), 1);
    EXPECT_EQ(user.activityLogs.selected, 0);
    EXPECT_EQ(user.databaseDates.userNumber, 1);
    EXPECT_EQ(user.databaseDates.userDbDates, (QStringList{u"99-12-31"_s, u"00-01-05"_s}));
    EXPECT_EQ(user.databaseDates.userDays.entries.size(), 2);
    EXPECT_EQ(user.databaseDates.userDays.selected, -1);

    // The old text at row 5, column 30 is cleared, and the viewer shows its two-line message, read
    // only and not batched.
    EXPECT_EQ(viewer.text(5, 30), QString());
    EXPECT_EQ(viewer.text(2, 2), u"You have not run a report yet."_s);
    EXPECT_EQ(viewer.text(2, 4), u"Please go back to one of the analysis tabs and follow the steps."_s);
    EXPECT_TRUE(viewer.readOnly());
    EXPECT_FALSE(viewer.batched());
    // Loading is switched on before the busy text and off after the user is shown; hiding and
    // refreshing come last.
    EXPECT_EQ(events, (QStringList{u"loading"_s, u"busy Loading last settings, please wait...*"_s,
                                   u"show Ann Q. Lee 2/2/1"_s, u"loaded"_s, u"hide"_s, u"refresh"_s}));
}

TEST_F(CurrentUserTest, MissingReportHeadNamesReadAsEmpty)
{
    // QVNET.INI is rewritten with only NETDIR, so the names for the report heads are absent.
    ASSERT_TRUE(qv::writeTextLines(network.iniDir() + u"QVNET.INI"_s,
                                   {u"[MAIN]"_s, u"NETDIR="_s + network.netDir()}));
    CurrentUser user;
    ASSERT_TRUE(LoadCurrentUser(input(u"QV000001.DIR"_s), user, viewer).ok());
    EXPECT_EQ(user.reportCompany, QString());
    EXPECT_EQ(user.reportUserName, QString());
}

TEST_F(CurrentUserTest, ACraftedUserFolderIsRefusedByNameAndTheSetUpStillEnds)
{
    // Each folder climbs out of the network folder, is absolute or is empty; the load must fail,
    // quote it in the error, clear what the user held before and still end with show, loaded, hide
    // and refresh.
    for (const QString& subDir : {u"..\\..\\etc"_s, u"QV000001.DIR\\..\\.."_s, u"/tmp"_s, u""_s}) {
        events.clear();
        CurrentUser user;
        user.subDir = u"from before"_s;
        const qv::Status loaded = LoadCurrentUser(input(subDir), user, viewer, recorder());
        ASSERT_FALSE(loaded.ok()) << subDir.toStdString();
        EXPECT_TRUE(loaded.error().contains(u'"' + subDir + u'"')) << loaded.error().toStdString();
        EXPECT_EQ(user.subDir, QString());
        EXPECT_TRUE(user.alertLogs.entries.isEmpty());
        EXPECT_TRUE(user.activityLogs.entries.isEmpty());
        EXPECT_EQ(user.databaseDates.userDbDateCount(), 0);
        EXPECT_EQ(viewer.text(2, 2), u"You have not run a report yet."_s);
        EXPECT_EQ(events.mid(events.size() - 4),
                  (QStringList{u"show Ann Q. Lee 0/0/0"_s, u"loaded"_s, u"hide"_s, u"refresh"_s}));
    }
}

// What stands at a log's name and is no file of the user's own folder (a link to another user's
// log, a named pipe, a folder), and a log over the day-log bound (a sparse file of 12 GB), is
// passed over: not listed, not read, and named once the user is chosen; every other log is listed.
TEST_F(CurrentUserTest, WhatIsNoLogOfTheFolderIsPassedOverAndNamed)
{
    const QString folder = network.userFolder(1);
    // A real log in another user's folder, reached only through a link from Ann's folder.
    const QString others = qv::test::LogWriter(network.netDir() + u"QV000002.DIR"_s)
                               .writeAlertLog(QDate(2000, 1, 6), {u"STA"_s});
    ASSERT_TRUE(QFile::link(others, folder + u"20000106.QVL"_s));
    qv::test::makePipe(folder + u"20000107.QVL"_s);
    ASSERT_TRUE(QDir().mkpath(folder + u"20000108.QVT"_s));
    {
        QFile sparse(folder + u"20000109.QVL"_s);
        // resize gives the file a size of 12 GB, over the day-log bound, so it must be passed over
        // by its size alone.
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(12 * 1024 * qv::MegaByte));
    }
    const qv::test::PipeDeadline deadline({folder + u"20000107.QVL"_s});
    const qint64 before = qv::bytesReadFromFiles();
    CurrentUser user;
    ASSERT_TRUE(LoadCurrentUser(input(u"QV000001.DIR"_s), user, viewer).ok());
    // Reading under 64 KB in all shows the logs are listed without being read, the 12 GB one
    // included.
    EXPECT_LT(qv::bytesReadFromFiles() - before, 64 * 1024) << "no log is read to list it";

    EXPECT_EQ(user.alertLogs.entries.size(), 2);
    EXPECT_EQ(user.activityLogs.entries.size(), 1);
    const QStringList named{
        folder + u"20000106.QVL is a link to "_s + others +
            u"; a user's logs are read only as files of the user's own folder"_s,
        u"Cannot read "_s + folder + u"20000107.QVL: it is a named pipe, not a file"_s,
        folder + u"20000109.QVL is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s,
        u"Cannot read "_s + folder + u"20000108.QVT: it is a folder"_s,
    };
    // The three .QVL names come first and the .QVT folder last, so the alert list's own passedOver
    // holds the first three.
    EXPECT_EQ(user.passedOver, named);
    EXPECT_EQ(user.alertLogs.passedOver, named.mid(0, 3));
    // The notice joins a heading and every reason with carriage returns.
    EXPECT_EQ(passedOverLogsNotice(user),
              u"Some logs of Ann Q. Lee are passed over and not listed:"_s + QChar(13) + named.join(QChar(13)));
}

TEST(CurrentUserNames, ThePassedOverNoticeNamesTheFirstFiveAndCountsTheRest)
{
    CurrentUser user;
    user.selectedUserName = u"Ann Lee"_s;
    // With nothing passed over the notice is empty.
    EXPECT_EQ(passedOverLogsNotice(user), QString());
    for (int n = 1; n <= 7; ++n)
        user.passedOver << u"reason %1"_s.arg(n);
    // Of seven reasons the first five are named, and the last line counts the other 7 - 5 = 2.
    EXPECT_EQ(passedOverLogsNotice(user).split(QChar(13)),
              (QStringList{u"Some logs of Ann Lee are passed over and not listed:"_s, u"reason 1"_s,
                           u"reason 2"_s, u"reason 3"_s, u"reason 4"_s, u"reason 5"_s, u"... and 2 more."_s}));
}

TEST(CurrentUserNames, DisplayNamesAndUserFolders)
{
    const struct
    {
        QString first, middle, last, name;
    } names[] = {
        {u"Ann"_s, u"Q"_s, u"Lee"_s, u"Ann Q. Lee"_s},
        {u"Ann"_s, u""_s, u"Lee"_s, u"Ann Lee"_s},
        {u" Ann "_s, u" "_s, u" Lee "_s, u"Ann Lee"_s},
        {u""_s, u""_s, u"Lee"_s, u" Lee"_s},
    };
    // A blank middle initial is left out with its point and outer blanks are trimmed, but an empty
    // first name still leaves the separating blank, giving " Lee".
    for (const auto& n : names)
        EXPECT_EQ(displayName(n.first, n.middle, n.last), n.name);

    QTemporaryDir dir;
    const QString net = dir.path() + u'/';
    // Users up to number 1000 have their folder directly under the network folder; above that it
    // sits in a folder named for the thousand, so 1001 goes under 001000 and 12345 under 012000.
    const struct
    {
        QString subDir, folder;
    } folders[] = {
        {u"QV000042.DIR"_s, u"QV000042.DIR"_s},
        {u"QV001000.DIR"_s, u"QV001000.DIR"_s},
        {u"QV001001.DIR"_s, u"001000/QV001001.DIR"_s},
        {u"QV012345.DIR"_s, u"012000/QV012345.DIR"_s},
    };
    for (const auto& f : folders) {
        // The user's log, in the folder of the rule.
        qv::test::LogWriter(net + f.folder).writeAlertLog(QDate(2024, 3, 4), {u"STA"_s});
        CurrentUserInput in;
        in.subDir = f.subDir;
        in.netDir = net;
        in.qvnetIni = net + u"QVNET.INI"_s;
        in.dates = DateTexts::english();
        CurrentUser user;
        qv::ReportGrid viewer;
        ASSERT_TRUE(LoadCurrentUser(in, user, viewer).ok());
        EXPECT_EQ(user.subDir, f.subDir);
        ASSERT_EQ(user.alertLogs.entries.size(), 1) << f.folder.toStdString();
        EXPECT_TRUE(user.alertLogs.entries[0].startsWith(u"24-03-04"_s));
        // The user number is the six digits after "QV", so QV012345.DIR gives 12345.
        EXPECT_EQ(user.databaseDates.userNumber, f.subDir.mid(2, 6).toInt());
    }
}

} // namespace
