// A history the earlier version wrote (tests/data/earlier-history: tool uses after midnight counted
// two and three times over, one lost, the rows of an archived log, a log grown since) is updated
// through every door of the job: the command-line loader, the window's job and the window itself.
// After each update every table is as a fresh create of the logs still there, and the archived
// log's rows are kept, belonging to no log.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "JobStart.h"
#include "common/HistoryDatabase.h"
#include "frmPellaxis.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/TestPrompter.h"

#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogWriter;

namespace {

const QString Fixture = QStringLiteral(TESSARON_EARLIER_HISTORY) + u'/';
const QDate Today(2026, 3, 12);
// The archived log, whose rows belong to no log once its note is the earlier version's.
const QString ArchivedNote = u"1|QVL|20260309|20260309.QVL|"_s;

// Copies the fixture's folder `from` (relative) into `to`, each log with its time from times.txt.
void copyFixture(const QString& from, const QString& to)
{
    QHash<QString, qint64> times;
    QFile list(Fixture + u"times.txt"_s);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 2)
            times.insert(QString::fromUtf8(fields[0]), fields[1].toLongLong());
    }
    QDirIterator files(Fixture + from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(Fixture + from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(to + relative).absolutePath());
        QFile::remove(to + relative);
        ASSERT_TRUE(QFile::copy(path, to + relative)) << relative.toStdString();
        QFile::setPermissions(to + relative, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QString key = QDir(Fixture).relativeFilePath(path);
        if (times.contains(key)) {
            ASSERT_TRUE(
                LogWriter::setLastWrite(to + relative, QDateTime::fromMSecsSinceEpoch(times.value(key))));
        }
    }
}

// The tables of a history without who owns their rows and what LoadedLogs notes.
std::map<QString, QStringList> rowsOnly(std::map<QString, QStringList> tables)
{
    std::erase_if(tables, [](const auto& table) {
        return table.first.contains(u"owned "_s) || table.first == qv::LoadedLogsTableName;
    });
    return tables;
}

// The archived log's rows in a history that loaded it (its owner left out), and the rest.
std::pair<std::map<QString, QStringList>, std::map<QString, QStringList>>
splitArchived(const std::map<QString, QStringList>& tables)
{
    std::map<QString, QStringList> archived, others;
    for (const auto& [name, rows] : tables) {
        for (const QString& row : rows) {
            if (name == qv::LoadedLogsTableName && row.startsWith(ArchivedNote.chopped(1)))
                continue;
            if (name.startsWith(u"owned "_s) && row.startsWith(ArchivedNote))
                archived[u"un"_s + name].append(row.mid(ArchivedNote.size()));
            else
                others[name].append(row);
        }
    }
    return {archived, others};
}

class EarlierHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString programDir() const { return m_root.path() + u"/prog/"_s; }
    QString history() const { return netDir() + qv::HistoryDbFileName; }

    // Every table as a fresh create of the logs netDir holds now and the archived log: the
    // archived log's rows kept, belonging to no log, every other row as the fresh create owns it.
    void expectAsFreshWithArchivedKept() const
    {
        const QString withArchived = m_root.path() + u"/with-archived/"_s;
        QDir(withArchived).removeRecursively();
        QDir().mkpath(withArchived);
        EXPECT_TRUE(QFile::copy(netDir() + u"MASTER.MDB"_s, withArchived + u"MASTER.MDB"_s));
        QDirIterator logs(netDir(), {u"*.QV?"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            const QString path = logs.next();
            const QString to = withArchived + QDir(netDir()).relativeFilePath(path);
            QDir().mkpath(QFileInfo(to).absolutePath());
            EXPECT_TRUE(QFile::copy(path, to));
            EXPECT_TRUE(LogWriter::setLastWrite(to, QFileInfo(path).lastModified()));
        }
        copyFixture(u"archived/"_s, withArchived);
        const auto [archived, fresh] =
            splitArchived(freshCreateOf(withArchived, m_root.path() + u"/fresh/"_s, programDir(), Today));
        auto found = historyContents(history());
        found[qv::LoadedLogsTableName].removeIf(
            [](const QString& row) { return row.startsWith(ArchivedNote.chopped(1)); });
        std::map<QString, QStringList> unowned;
        for (auto it = found.begin(); it != found.end();) {
            if (it->first.startsWith(u"unowned "_s)) {
                unowned[it->first] = it->second;
                it = found.erase(it);
            } else {
                ++it;
            }
        }
        EXPECT_EQ(tableDifferences(fresh, found).toStdString(), "") << "as a fresh create of the logs there";
        auto keptArchived = archived;
        for (const auto& [name, rows] : unowned)
            keptArchived.try_emplace(name);
        EXPECT_EQ(tableDifferences(keptArchived, unowned).toStdString(), "")
            << "the archived log's rows, and no other, kept as rows of no log";
    }

    QTemporaryDir m_root;
};

// A door of the job that updates a history: its name, and the update it runs on a network folder,
// which returns the logs it read (-1 when it does not say).
struct Door
{
    const char* name;
    std::function<int(const QString& netDir)> update;
};

// The command-line loader and the window's job.
QList<Door> updateDoors(const QString& programDir)
{
    return {{"the command-line loader",
             [](const QString& net) {
                 const auto [status, said] =
                     runLoader({net, u"--update"_s, u"--today"_s, Today.toString(Qt::ISODate)});
                 EXPECT_EQ(status, 0) << said.toStdString();
                 return -1;
             }},
            {"the window's job",
             [programDir](const QString& net) { return runUpdate(net, programDir, Today).load.logsRead; }}};
}

} // namespace

TEST_F(EarlierHistoryTest, EveryDoorMakesTheHistoryAFreshCreatesAndKeepsTheArchivedLogsRows)
{
    for (const Door& door : updateDoors(programDir())) {
        SCOPED_TRACE(door.name);
        QDir(netDir()).removeRecursively();
        copyFixture(u"net/"_s, netDir());
        const int read = door.update(netDir());
        EXPECT_TRUE(read == -1 || read == 19) << read << ": every log there read once";
        expectAsFreshWithArchivedKept();

        // The 5 March logs grow again, with another tool use after midnight.
        QFile grown(netDir() + u"QV000001.DIR/20260305.QVL"_s);
        ASSERT_TRUE(grown.open(QIODevice::Append));
        grown.write("User Action: Eye Rest*260306 00:30\r\n");
        grown.close();
        ASSERT_TRUE(LogWriter::setLastWrite(grown.fileName(), QDateTime(QDate(2026, 3, 5), QTime(23, 55))));
        door.update(netDir());
        expectAsFreshWithArchivedKept();

        const int again = door.update(netDir());
        EXPECT_TRUE(again == -1 || again == 0) << again << ": nothing read once every log is as noted";
        expectAsFreshWithArchivedKept();
    }
}

// The loader starts as the window's job does: over a MASTER.MDB whose later pages (an index among
// them) are damaged it refuses with the job's own words, and the history is left as it was.
TEST_F(EarlierHistoryTest, TheLoaderRefusesADamagedUserDatabaseAsTheWindowsJobDoes)
{
    copyFixture(u"net/"_s, netDir());
    QFile::remove(netDir() + u"MASTER.MDB"_s);
    qv::test::writeDamagedUsers(netDir() + u"MASTER.MDB"_s);
    const QByteArray before = readBytes(history());
    JobRequest request = updateJobRequest(netDir(), programDir(), Today, 60000);
    RecordingProgress progress;
    const JobResult windows = RunBuilderJob(request, progress);
    ASSERT_EQ(windows.outcome, JobResult::Outcome::Failed);
    ASSERT_TRUE(windows.error.contains(u"MASTER.MDB is damaged"_s)) << windows.error.toStdString();

    const auto [status, said] =
        runLoader({netDir(), u"--update"_s, u"--today"_s, Today.toString(Qt::ISODate)});
    EXPECT_NE(status, 0);
    EXPECT_TRUE(said.contains(windows.error)) << said.toStdString();
    EXPECT_EQ(readBytes(history()), before);
}

// Before such an update the window says what it reads and why, and waits for the answer: No starts
// nothing, Yes runs the job, which makes the history a fresh create's.
TEST_F(EarlierHistoryTest, TheWindowSaysTheUpdateReadsEveryLogOnceBeforeItStarts)
{
    ASSERT_TRUE(QDir().mkpath(m_root.path() + u"/site"_s));
    qv::NetworkBuilder network(m_root.path() + u"/site"_s);
    ASSERT_TRUE(network.writeIniFiles().ok());
    copyFixture(u"net/"_s, network.netDir());
    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = network.programDir();
    context.prompter = &prompter;
    context.now = [] { return QDateTime(Today, QTime(9, 0)); };
    frmPellaxis window(context, RunBuilderJob);
    window.show();
    const QByteArray before = readBytes(network.netDir() + qv::HistoryDbFileName);

    prompter.queueAnswer(qv::AnswerNo);
    window.cmdExecute->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].buttons, qv::PromptButtons::YesNo);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(ReloadNotice(3)))
        << prompter.messages()[0].text.toStdString();
    EXPECT_TRUE(window.cmdExecute->isEnabled());
    EXPECT_EQ(readBytes(network.netDir() + qv::HistoryDbFileName), before);

    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes);
    QSignalSpy finished(&window, &frmPellaxis::jobFinished);
    window.cmdExecute->click();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u'\n').toStdString();
    auto found = rowsOnly(historyContents(network.netDir() + qv::HistoryDbFileName));
    QDir(netDir()).removeRecursively();
    copyFixture(u"net/"_s, netDir());
    runUpdate(netDir(), programDir(), Today);
    EXPECT_EQ(tableDifferences(rowsOnly(historyContents(history())), found).toStdString(), "")
        << "as the job without the window";
}

// A history of the earlier version that notes one old-form activity log under two days (user 2's
// TALY061.QVT, and a copy of it dated a year earlier in another spelling that the earlier version
// loaded as a log of its own): once the first spelling is gone, an update through either door counts
// the log once, under the copy's day, and the alert rows of the day it no longer covers lose its
// error keys.
TEST_F(EarlierHistoryTest, AnOldFormActivityLogNotedUnderTwoDaysCountsOnceWithItsErrorKeys)
{
    for (const Door& door : updateDoors(programDir())) {
        SCOPED_TRACE(door.name);
        QDir(netDir()).removeRecursively();
        copyFixture(u"net/"_s, netDir());
        const QString folder = netDir() + u"QV000002.DIR/"_s;
        const QString copy = folder + u"taly061.qvt"_s;
        ASSERT_TRUE(QFile::copy(folder + u"TALY061.QVT"_s, copy));
        const QDateTime lastYear(QDate(2025, 3, 2), QTime(23, 0));
        ASSERT_TRUE(LogWriter::setLastWrite(copy, lastYear));
        {
            // As the earlier version wrote the copy's day: its note and its rows under 2 March 2025.
            auto db = qv::Database::open(history());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            const QByteArray bytes = readBytes(copy);
            ASSERT_TRUE(db.value().exec(
                u"INSERT INTO LoadedLogs VALUES (2, 'QVT', 20250302, 'taly061.qvt', ?, ?, ?)"_s,
                {qint64(bytes.size()), lastYear.toMSecsSinceEpoch(), qint64(qv::logChecksum(bytes))}));
            ASSERT_TRUE(db.value().exec(
                u"INSERT INTO ActivitySystem SELECT User_Num, 20250302, Data_Hour, App_Id, Window_Id, "
                u"Proj_Id, "
                u"Task_Id, Key_Num, Key_Count FROM ActivitySystem WHERE User_Num = 2 AND Data_Date = 20260302"_s));
            ASSERT_TRUE(
                db.value().exec(u"INSERT INTO ProjectNotes SELECT User_Num, 20250302, Data_Hour, "
                                u"Data_Minute, Project_Id, Task_Id, "
                                u"Note_Id FROM ProjectNotes WHERE User_Num = 2 AND Data_Date = 20260302"_s));
        }
        ASSERT_TRUE(QFile::remove(folder + u"TALY061.QVT"_s));

        door.update(netDir());
        expectAsFreshWithArchivedKept();
        const int again = door.update(netDir());
        EXPECT_TRUE(again == -1 || again == 0) << again << ": nothing read once every log is as noted";
        expectAsFreshWithArchivedKept();
    }
}
