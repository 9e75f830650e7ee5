// The archive of old logs: the date list, the run with and without a backup location,
// Archive.log, and the window around them.
#include "LogArchive.h"
#include "common/Dates.h"
#include "common/files/FileReplacement.h"
#include "common/TextFile.h"
#include "LinkedUserFolders.h"
#include "common/files/FolderWalk.h"
#include "frmArchive.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/StandingAtName.h"
#include "tests/support/TestPrompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace corvanta;

namespace {

using qv::test::readBytes;

// A carriage return separates the lines of the prompter's messages; two in a row make the blank
// line in the expected texts.
const QString CR = QString(QChar(13));
// A fixed "now" of 2026/12/10 18:30 is used for every request and setup, so logs dated 2026/12/10
// count as today's.
const QDateTime Now(QDate(2026, 12, 10), QTime(18, 30));

class ArchiveTest : public ::testing::Test
{
protected:
    QString root() const { return m_dir.path() + u'/'; }
    QString netDir() const { return root() + u"net/"_s; }
    QString programDir() const { return root() + u"program/"_s; }
    QString user(int n) const
    {
        // Users above 1000 sit in the thousand folder 001000, and any n above 1000 gets that same
        // prefix; user(2) gives net/QV000002.DIR/ and user(1001) gives net/001000/QV001001.DIR/.
        return netDir() + (n > 1000 ? u"001000/"_s : QString()) +
               u"QV%1.DIR/"_s.arg(n, 6, 10, QLatin1Char('0'));
    }

    // A file in user n's folder, last changed at noon of the day.
    QString writeLog(int n, const QString& name, const QDate& day, const QByteArray& content = "log")
    {
        return writeDated(user(n) + name, day, content);
    }
    // Writes the content, then reopens the file read-write to set its modification time to noon of
    // the given day, since setFileTime works on an open file.
    static QString writeDated(const QString& path, const QDate& day, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
        return path;
    }

    void SetUp() override
    {
        // The program folder and user 2's folder exist in every test, so a NETDIR is there even
        // without writeNetwork.
        QDir().mkpath(programDir());
        QDir().mkpath(user(2));
    }

    // The usual network: three users with logs of three old days, today's logs and a profile.
    void writeNetwork()
    {
        // Of these, 2026/12/10 is today and Office.QVP is not a day log, so the old dates are
        // 2025/12/31, 2026/01/01 and 2026/01/02, with 2026/01/01 held by users 1 and 2.
        writeLog(1, u"20260101.QVL"_s, QDate(2026, 1, 1));
        writeLog(1, u"20260101.QVT"_s, QDate(2026, 1, 1));
        writeLog(1, u"20260102.qvl"_s, QDate(2026, 1, 2));
        writeLog(1, u"20261210.QVL"_s, Now.date());
        writeLog(1, u"Office.QVP"_s, QDate(2025, 6, 1));
        writeLog(2, u"20260101.QVL"_s, QDate(2026, 1, 1));
        writeLog(1001, u"20251231.QVL"_s, QDate(2025, 12, 31));
    }

    ArchiveRequest request(const QString& lastDate, const QString& location)
    {
        ArchiveRequest r;
        r.netDir = netDir();
        // A count of 1001 takes in user 1001 in the thousand folder.
        r.userCount = 1001;
        r.lastDate = lastDate;
        r.location = location;
        r.today = Now.date();
        r.logPath = programDir() + u"Archive.log"_s;
        r.now = [] { return Now; };
        return r;
    }

    ArchiveSetup setup()
    {
        ArchiveSetup s;
        s.programDir = programDir();
        s.netDir = netDir();
        s.userCount = 1001;
        s.prompter = &m_prompter;
        s.now = [] { return Now; };
        return s;
    }

    // Archive.log is read back as lines within the list bound, for exact comparison.
    QStringList archiveLog() const { return qv::readTextLines(programDir() + u"Archive.log"_s, qv::ListFileBound).value(); }

    QTemporaryDir m_dir;
    qv::TestPrompter m_prompter;
};

// Each date appears once although 2026/01/01 appears in three files of two users, and the
// lower-case .qvl name still counts.
TEST_F(ArchiveTest, DatesAreListedOnceInOrderWithoutTodayOrOtherFiles)
{
    writeNetwork();
    EXPECT_EQ(listLogDates(netDir(), 1001, Now.date()),
              (QStringList{u"2025/12/31"_s, u"2026/01/01"_s, u"2026/01/02"_s}));
    // Users beyond the count are not looked at.
    EXPECT_EQ(listLogDates(netDir(), 2, Now.date()), (QStringList{u"2026/01/01"_s, u"2026/01/02"_s}));
}

TEST_F(ArchiveTest, RunWithLocationBacksUpAndDeletesUpToTheDate)
{
    writeNetwork();
    // The location's leading spaces do not reach the backup folder, which is the location plus
    // QVBackup/.
    const ArchiveOutcome outcome = runArchive(request(u"2026/01/01"_s, u"  "_s + root() + u"backup"_s));
    const QString backup = root() + u"backup/QVBackup/"_s;
    EXPECT_EQ(outcome.backupFolder, backup);
    EXPECT_TRUE(outcome.failure.isEmpty());
    // Four logs are due: 20260101.QVL and .QVT of user 1, 20260101.QVL of user 2, and 20251231.QVL
    // of user 1001.
    EXPECT_EQ(outcome.deleted, 4);
    // The test file the run writes into the backup folder stays there, holding the text Test File
    // and a CRLF.
    EXPECT_EQ(readBytes(backup + u"TEST.TMP"_s), "Test File\r\n");

    for (const QString& gone : QStringList{user(1) + u"20260101.QVL"_s, user(1) + u"20260101.QVT"_s,
                                           user(2) + u"20260101.QVL"_s, user(1001) + u"20251231.QVL"_s})
        EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();
    for (const QString& kept :
         QStringList{user(1) + u"20260102.qvl"_s, user(1) + u"20261210.QVL"_s, user(1) + u"Office.QVP"_s})
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_EQ(readBytes(backup + u"001000/QV001001.DIR/20251231.QVL"_s), "log");
    // A copy keeps its source's relative path under the backup folder and its modification time.
    EXPECT_EQ(QFileInfo(backup + u"QV000001.DIR/20260101.QVT"_s).lastModified(),
              QDateTime(QDate(2026, 1, 1), QTime(12, 0)));

    const auto logLine = [this](int n, const QString& name) -> QString {
        // Rebuilds the user's path from NETDIR and the relative path, the way Archive.log spells
        // source paths.
        return netDir() + QDir(netDir()).relativeFilePath(user(n) + name);
    };
    const auto backupLine = [&](int n, const QString& name) -> QString {
        return backup + QDir(netDir()).relativeFilePath(user(n) + name);
    };
    // Archive.log opens with the last date followed by 60 dashes, then the backup folder and the
    // start time. Each log gets a Copied line and a Deleted line, in the order of users 1, 1, 2
    // and 1001, and a completion time closes it.
    QStringList expected = {u"Archiving data up to: 2026/01/01"_s + QString(60, u'-'),
                            u"Backup location = "_s + backup, u"Started: "_s + qv::formatGeneralDate(Now)};
    for (const auto& [n, name] : {std::pair{1, u"20260101.QVL"_s}, std::pair{1, u"20260101.QVT"_s},
                                  std::pair{2, u"20260101.QVL"_s}, std::pair{1001, u"20251231.QVL"_s}}) {
        expected << u"Copied from"_s + logLine(n, name) + u" -> "_s + backupLine(n, name);
        expected << u"Deleted file: "_s + logLine(n, name);
    }
    expected << u"Completed: "_s + qv::formatGeneralDate(Now);
    EXPECT_EQ(archiveLog(), expected);
}

TEST_F(ArchiveTest, RunWithoutLocationOnlyDeletes)
{
    writeNetwork();
    // A last date of 2025/12/31 takes only user 1001's log, and with no location nothing is copied
    // and no QVBackup folder is made.
    const ArchiveOutcome outcome = runArchive(request(u"2025/12/31"_s, QString()));
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_FALSE(QFile::exists(user(1001) + u"20251231.QVL"_s));
    EXPECT_TRUE(QFile::exists(user(1) + u"20260101.QVL"_s));
    EXPECT_FALSE(QFileInfo::exists(root() + u"QVBackup"_s));
    const QStringList log = archiveLog();
    // The five lines are the header, "Backup location = None.", Started, the one Deleted line and
    // Completed.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log.at(1), u"Backup location = None."_s);
    EXPECT_EQ(log.at(3), u"Deleted file: "_s + netDir() + u"001000/QV001001.DIR/20251231.QVL"_s);
}

TEST_F(ArchiveTest, BackupsOfTheSameOldFormNameFromTwoYearsAreBothKept)
{
    // Three runs meet the same name: the first backup keeps it, the 2026 one gets -2026, and a
    // second 2026 one gets -2026-2, so no backup is overwritten.
    writeLog(1, u"TALY001.QVL"_s, QDate(2025, 1, 1), "year 2025");
    const QString location = root() + u"backup/"_s;
    runArchive(request(u"2025/01/01"_s, location));
    writeLog(1, u"TALY001.QVL"_s, QDate(2026, 1, 1), "year 2026");
    runArchive(request(u"2026/01/01"_s, location));
    writeLog(1, u"TALY001.QVL"_s, QDate(2026, 1, 1), "again 2026");
    runArchive(request(u"2026/01/01"_s, location));

    const QString folder = location + u"QVBackup/QV000001.DIR/"_s;
    EXPECT_EQ(readBytes(folder + u"TALY001.QVL"_s), "year 2025");
    EXPECT_EQ(readBytes(folder + u"TALY001-2026.QVL"_s), "year 2026");
    EXPECT_EQ(readBytes(folder + u"TALY001-2026-2.QVL"_s), "again 2026");
    EXPECT_FALSE(QFile::exists(user(1) + u"TALY001.QVL"_s));
}

TEST_F(ArchiveTest, BackupNameCarriesTheYearTheLogCovers)
{
    // TALY365 of 2024 is backed up already; TALY365 of 2025, closed just after midnight on New
    // Year's Eve, is a log of 2025, not of 2026.
    const QString location = root() + u"backup/"_s;
    writeLog(1, u"TALY365.QVL"_s, QDate(2024, 12, 30), "year 2024");
    runArchive(request(u"2024/12/30"_s, location));
    // The log is written dated 2026/01/01 and then set to 00:02 of that day; it still falls within
    // the last date 2026/01/01, and its backup gets -2025 rather than -2026.
    const QString log = writeLog(1, u"TALY365.QVL"_s, QDate(2026, 1, 1), "year 2025");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2026, 1, 1), QTime(0, 2)), QFileDevice::FileModificationTime));
    file.close();
    runArchive(request(u"2026/01/01"_s, location));

    const QString folder = location + u"QVBackup/QV000001.DIR/"_s;
    EXPECT_EQ(readBytes(folder + u"TALY365.QVL"_s), "year 2024");
    EXPECT_EQ(readBytes(folder + u"TALY365-2025.QVL"_s), "year 2025");
}

TEST_F(ArchiveTest, FailuresLeaveTheLogsInPlace)
{
    writeNetwork();
    // A file where user 2's backup folder should go: its copy fails, the log stays.
    const QString backup = root() + u"backup/QVBackup/"_s;
    QDir().mkpath(backup);
    // A plain file under the name of user 2's backup folder makes every copy into that folder
    // fail.
    QFile(backup + u"QV000002.DIR"_s).open(QIODevice::WriteOnly);
    const ArchiveOutcome outcome = runArchive(request(u"2026/01/01"_s, root() + u"backup"_s));
    EXPECT_EQ(outcome.failure, u"Could not copy files."_s);
    EXPECT_TRUE(QFile::exists(user(2) + u"20260101.QVL"_s));
    // The failed copy stops only user 2's log; user 1's logs are still moved.
    EXPECT_FALSE(QFile::exists(user(1) + u"20260101.QVL"_s));
    // The failure line has two spaces after "Failure:" and names both source and target.
    EXPECT_TRUE(archiveLog().contains(u"Failure:  Attempt to copy from"_s + netDir() +
                                      u"QV000002.DIR/20260101.QVL -> "_s + backup +
                                      u"QV000002.DIR/20260101.QVL"_s));

    // A location that cannot hold the test file: nothing is touched.
    QFile(root() + u"plainfile"_s).open(QIODevice::WriteOnly);
    // A plain file as the location cannot take the test file, so the run ends before any log is
    // touched, and testFileFailed is set.
    const ArchiveOutcome refused = runArchive(request(u"2026/01/01"_s, root() + u"plainfile"_s));
    EXPECT_TRUE(refused.testFileFailed);
    EXPECT_TRUE(QFile::exists(user(2) + u"20260101.QVL"_s));
}

TEST_F(ArchiveTest, ALogThatCannotBeDeletedStaysAndKeepsItsBackup)
{
    writeNetwork();
    ArchiveRequest held = request(u"2026/01/01"_s, root() + u"backup"_s);
    const QString heldLog = user(2) + u"20260101.QVL"_s;
    // The deletion hook refuses user 2's log with a made-up busy error and passes every other path
    // to the real removal.
    held.removeFile = [heldLog](const QString& path) {
        return path == heldLog
                   ? qv::Status::failure(u"Cannot delete "_s + path + u": Device or resource busy"_s)
                   : ArchiveRequest::removeLog(path);
    };
    const ArchiveOutcome outcome = runArchive(held);
    EXPECT_EQ(outcome.failure, u"Could not delete files."_s);
    EXPECT_EQ(outcome.failureCause, u"Cannot delete "_s + heldLog + u": Device or resource busy"_s);
    // Three of the four due logs are deleted; the refused one stays beside its backup copy.
    EXPECT_EQ(outcome.deleted, 3);
    EXPECT_TRUE(QFile::exists(heldLog));
    EXPECT_TRUE(QFile::exists(root() + u"backup/QVBackup/QV000002.DIR/20260101.QVL"_s));
    const QStringList log = archiveLog();
    const QString logged = netDir() + u"QV000002.DIR/20260101.QVL"_s;
    EXPECT_TRUE(log.contains(u"Failure:  Attempt to delete file: "_s + logged));
    // The refused log gets a Failure line and never a Deleted line.
    EXPECT_FALSE(log.contains(u"Deleted file: "_s + logged));
}

// The window's message on a log that could not be deleted gives the system's reason and says
// where its copy stays.
TEST_F(ArchiveTest, WindowSaysWhyALogWasNotDeletedAndWhereItsCopyIs)
{
    writeNetwork();
    const QString heldLog = user(2) + u"20260101.QVL"_s;
    ArchiveSetup held = setup();
    held.removeFile = [heldLog](const QString& path) {
        if (path != heldLog)
            return ArchiveRequest::removeLog(path);
        // qt_error_string gives the system's own text for EBUSY, which the window must show as it
        // is.
        return qv::Status::failure(u"Cannot delete "_s + path + u": "_s + qt_error_string(EBUSY));
    };
    frmArchive window(held);
    window.ListDates->setCurrentItem(window.ListDates->findItems(u"2026/01/01"_s, Qt::MatchExactly).value(0));
    window.txtLocation->setText(root() + u"backup"_s);
    window.cmdRun_Click();
    const QString backup = root() + u"backup/QVBackup/"_s;
    // The message shows the failure, a blank line, then the cause and where the copies stay. After
    // another blank line come the moved count and the one log not moved, named by its path under
    // NETDIR.
    EXPECT_EQ(m_prompter.messageTexts(),
              QStringList{u"Could not delete files."_s + CR + CR + u"Cannot delete "_s + heldLog + u": "_s +
                          qt_error_string(EBUSY) + CR +
                          u"The copies of the logs that could not be deleted stay in "_s + backup + u'.' +
                          CR + CR + u"3 logs were moved to "_s + backup + u'.' + CR +
                          u"1 log was not moved and is still in its user folder:"_s + CR +
                          u"QV000002.DIR/20260101.QVL"_s});
    EXPECT_EQ(readBytes(heldLog), "log");
    EXPECT_EQ(readBytes(backup + u"QV000002.DIR/20260101.QVL"_s), "log");
}

// A log name that is no file is dated by the day its name stands for, as every reader dates it: a
// named pipe or a link made today (to a device here) under the name of a day in the range is due,
// left in place and said, never passed over as a log of today.
TEST_F(ArchiveTest, ALogThatIsNoFileIsDueByTheDayItsNameStandsFor)
{
    writeNetwork();
    const QString link = user(2) + u"20260101.QVT"_s;
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, link));
    const QString pipe = user(2) + u"20251230.QVL"_s;
    qv::test::makePipe(pipe);
    // Both times are set to noon today on the link or pipe itself, not what it points at, so only
    // the day in the name puts them in range.
    const timespec today{QDateTime(Now.date(), QTime(12, 0)).toSecsSinceEpoch(), 0};
    const timespec times[2] = {today, today};
    for (const QString& made : {link, pipe})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(made).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    {
        // The window and the PipeDeadline over the pipe end with this scope, before the messages
        // are read.
        const qv::test::PipeDeadline deadline({pipe});
        frmArchive window(setup());
        window.ListDates->setCurrentItem(window.ListDates->findItems(u"2026/01/01"_s, Qt::MatchExactly).value(0));
        window.chkLog->setChecked(true);
        // With no backup location the window asks first, and a yes lets the logs be deleted.
        m_prompter.queueAnswer(qv::AnswerYes); // no backup location: the logs are deleted
        window.cmdRun_Click();
    }
    ASSERT_EQ(m_prompter.messageTexts().size(), 2); // the question, then the result
    const QString said = m_prompter.messageTexts().last();
    EXPECT_TRUE(said.endsWith(
        u"2 logs dated up to 2026/01/01 were left in place, as they are not files: 1 link, 1 named pipe."_s))
        << said.toStdString();
    const QStringList log = archiveLog();
    for (const QString& line :
         QStringList{u"Left in place: "_s + netDir() + u"QV000002.DIR/20260101.QVT is a link to /dev/zero"_s,
                     u"Left in place: "_s + netDir() + u"QV000002.DIR/20251230.QVL is a named pipe, not a file"_s})
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(pipe).exists());
}

// Names of logs in the date range that are links, named pipes or folders are never copied,
// deleted or followed; the closing message counts them by kind and Archive.log names each.
TEST_F(ArchiveTest, LogsThatAreLinksPipesOrFoldersAreLeftInPlaceAndCounted)
{
    writeNetwork();
    const QString target = qv::test::writeBytes(root() + u"outside/kept.QVL"_s, "outside");
    // Dates a path itself with utimensat and AT_SYMLINK_NOFOLLOW, so a link gets the time, not its
    // target.
    const auto dated = [](const QString& path, const QDate& day) {
        const timespec when{QDateTime(day, QTime(12, 0)).toSecsSinceEpoch(), 0};
        const timespec times[2] = {when, when};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
            << path.toStdString();
        return path;
    };
    const QString link = user(2) + u"20251231.QVT"_s;
    ASSERT_TRUE(QFile::link(target, link));
    dated(link, QDate(2025, 12, 31));
    const QString newerLink = user(2) + u"20260102.QVT"_s;
    // A link dated 2026/01/02 lies past the chosen date, so it is neither counted nor touched.
    ASSERT_TRUE(QFile::link(target, newerLink));
    dated(newerLink, QDate(2026, 1, 2));
    const QString pipe = user(2) + u"TALY001.QVL"_s;
    qv::test::makePipe(pipe);
    dated(pipe, QDate(2026, 1, 1));
    const QString folder = user(1001) + u"20251230.QVL"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    dated(folder, QDate(2025, 12, 30));

    // The backup location typed as a folder of the home folder.
    const QByteArray home = qgetenv("HOME");
    // HOME is pointed into the temporary folder so "~/backup" resolves there; it is set back once
    // the window is gone.
    qputenv("HOME", QFile::encodeName(root() + u"home"_s));
    {
        const qv::test::PipeDeadline deadline({pipe});
        frmArchive window(setup());
        // The links, the pipe and the folder add no dates of their own; the list keeps the three
        // dates of the real log files.
        EXPECT_EQ(window.ListDates->count(), 3); // the dates of the logs that are files
        window.ListDates->setCurrentItem(
            window.ListDates->findItems(u"2026/01/01"_s, Qt::MatchExactly).value(0));
        window.txtLocation->setText(u"~/backup"_s);
        window.chkLog->setChecked(true);
        window.cmdRun_Click();
    }
    qputenv("HOME", home);

    const QString backup = root() + u"home/backup/QVBackup/"_s;
    EXPECT_EQ(m_prompter.messageTexts(),
              QStringList{u"Archive process successful."_s + CR + u"The copies are in "_s + backup + u'.' +
                          CR +
                          u"3 logs dated up to 2026/01/01 were left in place, as they are not files: 1 link, "
                          "1 named pipe, 1 folder."_s});
    // QVARCH.Set keeps "~/backup" as typed, in quotes with a CRLF, while the backup itself goes
    // under the resolved home folder.
    EXPECT_EQ(readBytes(programDir() + u"QVARCH.Set"_s), "\"~/backup\"\r\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(newerLink).isSymLink());
    EXPECT_TRUE(QFileInfo(pipe).exists());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(readBytes(target), "outside");
    // User 2's backup folder holds only the real log, with no entry for the link or the pipe.
    EXPECT_EQ(QDir(backup + u"QV000002.DIR"_s)
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"20260101.QVL"_s});
    EXPECT_FALSE(QFileInfo::exists(backup + u"001000/QV001001.DIR/20251230.QVL"_s));
    // User 1001's real log still goes, though a folder named as a log sits beside it.
    EXPECT_FALSE(QFile::exists(user(1001) + u"20251231.QVL"_s));

    const QStringList log = archiveLog();
    for (const QString& line : QStringList{
             u"Left in place: "_s + netDir() + u"QV000002.DIR/20251231.QVT is a link to "_s + target,
             u"Left in place: "_s + netDir() + u"QV000002.DIR/TALY001.QVL is a named pipe, not a file"_s,
             u"Left in place: "_s + netDir() + u"001000/QV001001.DIR/20251230.QVL is a folder"_s})
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    // Exactly three Left in place lines are written: the link, the pipe and the folder, and not
    // the newer link.
    EXPECT_EQ(log.filter(u"Left in place: "_s).size(), 3);
    EXPECT_EQ(log.at(1), u"Backup location = "_s + backup);

    // One of a kind reads in the singular.
    ArchiveOutcome one;
    // A report built from an outcome with one link, to check the singular wording on its own.
    one.leftInPlace = {{u"QV000002.DIR/20251231.QVT"_s, LeftInPlace::Kind::Link, u"a link to /x"_s}};
    EXPECT_EQ(leftInPlaceReport(one, u"2026/01/01"_s),
              u"1 log dated up to 2026/01/01 was left in place, as it is not a file: 1 link."_s);
}

// A user folder or thousand folder that is a link is neither copied from nor emptied, wherever it
// leads. The closing message and Archive.log name it and where it leads, and count the logs of the
// range that are still found through it once the run is over; the other users' logs go as usual,
// those of the user the link leads to as that user's own.
TEST_F(ArchiveTest, ALinkedUserOrThousandFolderIsLeftAloneAndNamed)
{
    using namespace corvanta::test;
    qv::addNetworkFolder(netDir());
    const QString outside = root() + u"outside"_s;
    const QString backup = root() + u"backup/QVBackup/"_s;
    // Each link case starts from empty folders and a cleared prompter, so no case sees another's
    // files or messages.
    for (const LinkCase& c : LinkCases) {
        SCOPED_TRACE(c.name);
        for (const QString& folder : QStringList{netDir(), programDir(), root() + u"backup"_s, outside})
            QDir(folder).removeRecursively();
        QDir().mkpath(programDir());
        m_prompter.clear();
        const QString log1 = writeLog(1, u"20260101.QVL"_s, QDate(2026, 1, 1), "user 1");
        const QString log4 = writeLog(4, u"20260101.QVT"_s, QDate(2026, 1, 1), "user 4");
        const QString log1001 = writeLog(1001, u"20251231.QVL"_s, QDate(2025, 12, 31), "user 1001");
        // A file named as a log directly in NETDIR is in the snapshot, so the run must leave it
        // unchanged.
        writeDated(netDir() + u"20260101.QVL"_s, QDate(2026, 1, 1), "a log-named file of NETDIR");
        const bool userLevel = c.level == LinkedLevel::UserFolder;
        // A user-level case links user 1's folder and a thousand-level case links 001000, which
        // holds user 1001; the link leads per the case, possibly to user 4 or outside.
        const PlantedLink link = plantLink(c, netDir(), userLevel ? 1 : 1001, 4, outside);
        // What the run may take: the logs of the users whose folders are their own.
        auto expected = snapshotOf({netDir(), outside});
        // Only the logs of users whose folders are their own leave the snapshot: users 4 and 1001
        // when user 1 is linked, and users 1 and 4 when 001000 is linked.
        for (const QString& archived : userLevel ? QStringList{log4, log1001} : QStringList{log1, log4})
            ASSERT_EQ(expected.remove(archived), 1) << archived.toStdString();

        frmArchive window(setup());
        window.ListDates->setCurrentItem(window.ListDates->findItems(u"2026/01/01"_s, Qt::MatchExactly).value(0));
        window.txtLocation->setText(root() + u"backup"_s);
        window.chkLog->setChecked(true);
        window.cmdRun_Click();

        // The user the link leads to had its own logs archived before the run ended.
        const bool nothingLeft = userLevel && c.to == LinkLeadsTo::OtherUser;
        const QString line =
            link.message() + (nothingLeft ? u"; the archive leaves it alone."_s
                                          : u"; the archive leaves it alone, so its 1 log dated up to "
                                            "2026/01/01 was left in place."_s);
        EXPECT_EQ(utf8(m_prompter.messageTexts().join(u'\n')),
                  utf8(u"Archive process successful."_s + CR + u"The copies are in "_s + backup + u'.' + CR + line));
        const QStringList log = archiveLog();
        EXPECT_EQ(utf8(log.filter(link.link).join(u'\n')), utf8(u"Left in place: "_s + line));
        // Apart from the archived logs, nothing under NETDIR or the outside folder may have
        // changed.
        EXPECT_EQ(changedEntries(expected, snapshotOf({netDir(), outside})), std::vector<std::string>());
        EXPECT_FALSE(QFileInfo::exists(backup + QDir(netDir()).relativeFilePath(link.link)));
        EXPECT_EQ(readBytes(backup + u"QV000004.DIR/20260101.QVT"_s), "user 4");
    }
}

// A NETDIR reached through a link (a mounted share) and user folders spelt in other letter case
// are archived as any other.
TEST_F(ArchiveTest, ALinkedNetDirAndFoldersInOtherCaseAreArchived)
{
    const QString real = root() + u"real/"_s;
    writeDated(real + u"qv000002.dir/20260101.qvl"_s, QDate(2026, 1, 1), "user 2");
    writeDated(real + u"001000/Qv001001.Dir/20251231.QVT"_s, QDate(2025, 12, 31), "user 1001");
    QDir(netDir()).removeRecursively();
    // NETDIR becomes a link to the real folder, whose user folders are spelt in lower and mixed
    // case.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(real), QDir::cleanPath(netDir())));
    qv::addNetworkFolder(netDir());

    const ArchiveOutcome outcome = runArchive(request(u"2026/01/01"_s, root() + u"backup"_s));
    EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.failureCause.toStdString();
    EXPECT_TRUE(outcome.refusedFolders.isEmpty());
    EXPECT_EQ(outcome.deleted, 2);
    EXPECT_EQ(QDir(real + u"qv000002.dir"_s).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(real + u"001000/Qv001001.Dir"_s).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QString backup = root() + u"backup/QVBackup/"_s;
    // The backup uses the usual upper-case folder names but keeps each log's own spelling.
    EXPECT_EQ(readBytes(backup + u"QV000002.DIR/20260101.qvl"_s), "user 2");
    EXPECT_EQ(readBytes(backup + u"001000/QV001001.DIR/20251231.QVT"_s), "user 1001");
}

TEST_F(ArchiveTest, LocationIsKeptAsTyped)
{
    // The location is saved quoted with a CRLF, keeping its spaces and comma, and read back
    // unchanged.
    ASSERT_TRUE(saveArchiveLocation(programDir(), u"  /media/backup, weekly"_s));
    EXPECT_EQ(readBytes(programDir() + u"QVARCH.Set"_s), "\"  /media/backup, weekly\"\r\n");
    EXPECT_EQ(readArchiveLocation(programDir()), u"  /media/backup, weekly"_s);
    // backupFolderOf drops the surrounding spaces and a trailing slash before adding QVBackup/.
    EXPECT_EQ(backupFolderOf(u"  /media/backup/ "_s), u"/media/backup/QVBackup/"_s);
    EXPECT_EQ(backupFolderOf(u"/media/backup"_s), u"/media/backup/QVBackup/"_s);
}

// --- The window ------------------------------------------------------------------------------

TEST_F(ArchiveTest, WindowListsTheDatesAndSelectsTheEarliest)
{
    writeNetwork();
    // The saved location's leading space must survive into the text box.
    saveArchiveLocation(programDir(), u" /media/old"_s);
    frmArchive window(setup());
    ASSERT_EQ(window.ListDates->count(), 3);
    // The earliest date, 2025/12/31, starts out selected, and the label names it as the start of
    // the range.
    EXPECT_EQ(window.ListDates->currentItem()->text(), u"2025/12/31"_s);
    EXPECT_EQ(window.Label1->text(), u"Starting with 2025/12/31 and ending with:"_s);
    EXPECT_EQ(window.txtLocation->text(), u" /media/old"_s);
    EXPECT_EQ(window.windowTitle(), u"Archive Ergonomic Data"_s);
}

TEST_F(ArchiveTest, WindowRunWithoutLocationAsksFirst)
{
    writeNetwork();
    frmArchive window(setup());
    // Row 1 is 2026/01/01 in the list 2025/12/31, 2026/01/01, 2026/01/02.
    window.ListDates->setCurrentRow(1);
    window.chkLog->setChecked(true);

    // A no answer leaves all logs, writes no Archive.log and leaves the window open with result 0.
    m_prompter.queueAnswer(qv::AnswerNo);
    window.cmdRun_Click();
    EXPECT_TRUE(QFile::exists(user(1) + u"20260101.QVL"_s));
    EXPECT_FALSE(QFile::exists(programDir() + u"Archive.log"_s));
    EXPECT_EQ(window.result(), 0);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messageTexts().first().contains(u"nothing will be backed up"_s));

    // A yes deletes the range without backup, gives a plain success message, accepts the window
    // and saves the empty location.
    m_prompter.queueAnswer(qv::AnswerYes);
    window.cmdRun_Click();
    EXPECT_FALSE(QFile::exists(user(1) + u"20260101.QVL"_s));
    EXPECT_FALSE(QFile::exists(user(1001) + u"20251231.QVL"_s));
    EXPECT_EQ(m_prompter.messageTexts().last(), u"Archive process successful."_s);
    EXPECT_EQ(m_prompter.messages().last().kind, qv::PromptKind::Plain);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(readBytes(programDir() + u"QVARCH.Set"_s), "\"\"\r\n");
}

// Archive.log gets lines only as the rule of saves lets it: a link there to another account's file,
// to a pipe, a device or nothing, or a pipe, a socket or a device in its place, is named once in the
// archive's box, which does not say the run was successful; nothing is added elsewhere.
TEST_F(ArchiveTest, ALogFileTheRuleOfSavesRefusesIsNamedOnceAndTheRunNotCalledSuccessful)
{
    const QString elsewhere = root() + u"elsewhere"_s;
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        m_prompter.clear();
        writeNetwork();
        frmArchive window(setup());
        window.ListDates->setCurrentRow(1);
        window.chkLog->setChecked(true);
        // Each standing case puts a link or special file at Archive.log's path; the deletion still
        // happens, and the box must name the refusal once without claiming success.
        const qv::test::StandingAtName standing(c.at, programDir() + u"Archive.log"_s, elsewhere);
        const qv::test::PipeDeadline deadline(standing.pipes());
        m_prompter.queueAnswer(qv::AnswerYes);
        window.cmdRun_Click();
        EXPECT_FALSE(QFile::exists(user(1) + u"20260101.QVL"_s));
        const QString said = m_prompter.messageTexts().last();
        EXPECT_FALSE(said.contains(u"successful"_s)) << said.toStdString();
        EXPECT_EQ(said.count(standing.refusal()), 1) << said.toStdString();
        // Nothing the case placed, nor what it points at, may have changed.
        EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
    }
}

TEST_F(ArchiveTest, WindowReportsFailuresWithTheLogPath)
{
    writeNetwork();
    const QString backup = root() + u"backup/QVBackup/"_s;
    QDir().mkpath(backup);
    // A plain file in place of user 2's backup folder makes the copy fail with a "Not a directory"
    // reason.
    QFile(backup + u"QV000002.DIR"_s).open(QIODevice::WriteOnly);
    frmArchive window(setup());
    window.ListDates->setCurrentRow(1);
    window.txtLocation->setText(root() + u"backup"_s);
    window.chkLog->setChecked(true);
    window.cmdRun_Click();
    // The system's reason for the failed copy comes before the pointer to the details.
    ASSERT_EQ(m_prompter.messageTexts().size(), 1);
    const QString said = m_prompter.messageTexts().first();
    // The message is the failure line, a blank line, then the system's reason.
    EXPECT_TRUE(said.startsWith(u"Could not copy files."_s + CR + CR + u"Cannot copy "_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(backup + u"QV000002.DIR/"_s) && said.contains(u"Not a directory"_s))
        << said.toStdString();
    // The message closes with a blank line and the full path of Archive.log.
    EXPECT_TRUE(said.endsWith(CR + CR + u"Details can be found in: "_s + programDir() + u"Archive.log"_s));
}

// The backup disk fills after the first users' logs: those are gone from NETDIR, the rest stay, and
// the message says so after its usual first line, naming the first ten left behind.
TEST_F(ArchiveTest, WindowSaysWhatACopyThatFailedPartWayMovedAndLeft)
{
    writeNetwork();
    QStringList user3;
    for (int day = 1; day <= 12; ++day)
        user3 << writeLog(3, u"TALY%1.QVL"_s.arg(day, 3, 10, QLatin1Char('0')), QDate(2025, 6, 1));
    const QString backup = root() + u"backup/QVBackup/"_s;
    // Syncs of writes under user 3's and the thousand folder's backup paths fail with ENOSPC, as
    // on a full disk.
    const qv::test::WriteFault user3Full(qv::WriteStep::Sync, ENOSPC, backup + u"QV000003.DIR/"_s);
    const qv::test::WriteFault user1001Full(qv::WriteStep::Sync, ENOSPC, backup + u"001000/"_s);
    frmArchive window(setup());
    const QList<QListWidgetItem*> chosen = window.ListDates->findItems(u"2026/01/01"_s, Qt::MatchExactly);
    ASSERT_EQ(chosen.size(), 1);
    window.ListDates->setCurrentItem(chosen.first());
    window.txtLocation->setText(root() + u"backup"_s);
    window.cmdRun_Click();

    const QString lastLog = user(1001) + u"20251231.QVL"_s;
    // The cause is the last failed copy, user 1001's. Users 1 and 2 gave 3 moved logs; user 3's 12
    // and user 1001's 1 make 13 not moved, of which ten are named and the other 3 are summed up.
    QString expected = u"Could not copy files."_s + CR + CR + u"Cannot copy "_s + lastLog +
                       u": Cannot write "_s + backup +
                       u"001000/QV001001.DIR/20251231.QVL: No space left on device"_s + CR + CR +
                       u"3 logs were moved to "_s + backup + u'.' + CR +
                       u"13 logs were not moved and are still in their user folders:"_s;
    for (int day = 1; day <= 10; ++day)
        expected += CR + u"QV000003.DIR/TALY%1.QVL"_s.arg(day, 3, 10, QLatin1Char('0'));
    expected += CR + u"and 3 more."_s;
    EXPECT_EQ(m_prompter.messageTexts(), QStringList{expected});

    for (const QString& moved :
         QStringList{user(1) + u"20260101.QVL"_s, user(1) + u"20260101.QVT"_s, user(2) + u"20260101.QVL"_s}) {
        EXPECT_FALSE(QFile::exists(moved)) << moved.toStdString();
        EXPECT_EQ(readBytes(backup + QDir(netDir()).relativeFilePath(moved)), "log") << moved.toStdString();
    }
    for (const QString& left : user3 + QStringList{lastLog})
        EXPECT_EQ(readBytes(left), "log") << left.toStdString();
    // The failed copies leave no partial files in user 3's backup folder.
    EXPECT_EQ(QDir(backup + u"QV000003.DIR"_s).entryList(QDir::Files | QDir::Hidden), QStringList());

    // One failure of one log: counted as one.
    ArchiveOutcome one;
    // A report built from an outcome with a single log not moved, to check the singular wording.
    one.failure = u"Could not delete files."_s;
    one.backupFolder = backup;
    one.deleted = 1;
    one.notMoved = {u"QV000002.DIR/20260101.QVL"_s};
    EXPECT_EQ(movedLogsReport(one), u"1 log was moved to "_s + backup + u'.' + CR +
                                        u"1 log was not moved and is still in its user folder:"_s + CR +
                                        u"QV000002.DIR/20260101.QVL"_s);
}

// Saves write LAST.INI through a hidden temporary file beside it; a killed save leaves it behind.
// The archive never takes it for a log, however old it is.
TEST_F(ArchiveTest, TheTemporaryFilesOfSavesAreNotArchived)
{
    writeNetwork();
    // Temporary names of saves are hidden and end in .qvpart or .qvpart-journal; they are dated
    // 2025/01/01, yet must add no date and never be archived.
    const QStringList temporaries = {
        writeLog(2, u".LAST.INI~otherhost~corvanta~12~1.qvpart"_s, QDate(2025, 1, 1)),
        writeLog(2, u".20260101.QVL~otherhost~tessaron~12~1.qvpart"_s, QDate(2025, 1, 1)),
        writeLog(2, u".Office.GRP~otherhost~corvanta~12~1.qvpart-journal"_s, QDate(2025, 1, 1)),
    };
    // The list still holds only 2026/01/01 and 2026/01/02, with no 2025/01/01 from the
    // temporaries.
    EXPECT_EQ(listLogDates(netDir(), 2, Now.date()), (QStringList{u"2026/01/01"_s, u"2026/01/02"_s}));
    const ArchiveOutcome outcome = runArchive(request(u"2026/01/01"_s, root() + u"backup"_s));
    EXPECT_TRUE(outcome.failure.isEmpty());
    EXPECT_EQ(outcome.deleted, 4);
    for (const QString& temporary : temporaries)
        EXPECT_TRUE(QFile::exists(temporary)) << temporary.toStdString();
    EXPECT_EQ(QDir(root() + u"backup/QVBackup/QV000002.DIR"_s).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"20260101.QVL"_s});
    // No Archive.log line mentions a temporary file.
    EXPECT_FALSE(archiveLog().join(u'\n').contains(u"qvpart"_s));
}

TEST_F(ArchiveTest, WindowSaysWhenThereIsNothingToArchive)
{
    // A log of today alone gives an empty list, and the label starts the range at today's date.
    writeLog(1, u"20261210.QVL"_s, Now.date());
    frmArchive window(setup());
    EXPECT_EQ(window.ListDates->count(), 0);
    EXPECT_EQ(window.Label1->text(), u"Starting with 2026/12/10 and ending with:"_s);
    window.cmdRun_Click();
    EXPECT_EQ(m_prompter.messageTexts(), QStringList{u"There are no old log files to archive."_s});
    EXPECT_TRUE(QFile::exists(user(1) + u"20261210.QVL"_s));
}

TEST_F(ArchiveTest, WindowRefusesALocationThatCannotBeWritten)
{
    writeNetwork();
    QFile(root() + u"plainfile"_s).open(QIODevice::WriteOnly);
    frmArchive window(setup());
    window.txtLocation->setText(root() + u"plainfile"_s);
    window.cmdRun_Click();
    // The refusal names the QVBackup folder under the location, with two spaces after the full
    // stop, and nothing is deleted.
    EXPECT_EQ(m_prompter.messageTexts(),
              QStringList{u"Cannot create test file under "_s + root() +
                          u"plainfile/QVBackup/.  Please check that the "
                          "location is valid and full access rights are available."_s});
    EXPECT_EQ(m_prompter.messages().first().kind, qv::PromptKind::Plain);
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(QFile::exists(user(1001) + u"20251231.QVL"_s));
}

// A log over its bound (a sparse file of 12 GB a workstation planted) is not copied into the backup,
// so it stays in its user folder, and Archive.log names it with its size after the failure's line;
// a sparse log under the bound is copied with its holes, taking the disk of its data, and moved.
TEST_F(ArchiveTest, ALogOverItsBoundIsNotCopiedAndASparseLogKeepsItsHoles)
{
    writeNetwork();
    const auto dated = [](const QString& path, const QDate& day) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
        return path;
    };
    // The planted file is 12 GiB (12 << 30 bytes) of hole, far over the 64 MB bound, so it is
    // refused before any copy.
    const QString planted = dated(qv::test::writeSparse(user(2) + u"20251230.QVT"_s, qint64(12) << 30), QDate(2025, 12, 30));
    // Two short lines around a 60 MB hole keep the file under the bound while most of it takes no
    // disk.
    const QString sparse = dated(qv::test::writePieces(user(1) + u"20251229.QVL"_s, {{"001 0900 first\r\n"},
                                                                                    {{}, 60 * qv::MegaByte},
                                                                                    {"001 0901 last\r\n"}}),
                                 QDate(2025, 12, 29));
    const QByteArray sparseBytes = readBytes(sparse);
    struct stat source{};
    ASSERT_EQ(::stat(QFile::encodeName(sparse).constData(), &source), 0);

    const ArchiveOutcome outcome = runArchive(request(u"2026/01/01"_s, root() + u"backup"_s));
    const QString refusal = planted + u" is 12 GB, more than the 64 MB a day log may hold here; it is not copied."_s;
    EXPECT_EQ(outcome.failure, u"Could not copy files."_s);
    EXPECT_EQ(outcome.failureCause, refusal);
    EXPECT_EQ(outcome.notMoved, QStringList{u"QV000002.DIR/20251230.QVT"_s});
    EXPECT_EQ(QFileInfo(planted).size(), qint64(12) << 30);
    const QString backup = root() + u"backup/QVBackup/"_s;
    EXPECT_FALSE(QFileInfo::exists(backup + u"QV000002.DIR/20251230.QVT"_s));
    const QStringList log = archiveLog();
    const qsizetype failed = log.indexOf(u"Failure:  Attempt to copy from"_s + netDir() +
                                         u"QV000002.DIR/20251230.QVT -> "_s + backup + u"QV000002.DIR/20251230.QVT"_s);
    ASSERT_GE(failed, 0) << log.join(u'\n').toStdString();
    // The refusal with its size goes on the line right after the copy's Failure line.
    EXPECT_EQ(log.value(failed + 1), u"Not copied: "_s + refusal);

    const QString copy = backup + u"QV000001.DIR/20251229.QVL"_s;
    EXPECT_FALSE(QFileInfo::exists(sparse));
    EXPECT_EQ(readBytes(copy), sparseBytes);
    struct stat copied{};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copied), 0);
    // The copy may take no more disk blocks than the source, which shows its holes were kept
    // rather than filled.
    EXPECT_LE(copied.st_blocks, source.st_blocks);
    // The moved sparse log's copy keeps its noon modification time of 2025/12/29.
    EXPECT_EQ(QFileInfo(copy).lastModified(), QDateTime(QDate(2025, 12, 29), QTime(12, 0)));
}

} // namespace
