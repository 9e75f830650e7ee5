// What an Update costs the file server the history database lies on: one that finds nothing new
// reads the notes of the users' logs, not the history; one that finds a day for every user reads
// about what that day needs.
#include "BuilderFixture.h"
#include "HistoryTables.h"
#include "common/files/DatabaseFiles.h"
#include "tests/support/LogWriter.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

constexpr int Users = 20;
constexpr int Days = 60;
const QDate FirstDay(2026, 1, 5);

class UpdateCostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QList<qv::UserRecord> users;
        for (int n = 1; n <= Users; ++n)
            users << person(u"User%1"_s.arg(n), u"Ann"_s);
        makeNetwork(netDir(), users);
        QDir().mkpath(programDir());
        ASSERT_TRUE(qv::CreateHistoryDatabase(historyPath()).ok());
        m_generator.dataLines = 100;
        for (int d = 0; d < Days; ++d)
            writeDay(FirstDay.addDays(d));
    }

    void writeDay(const QDate& day)
    {
        for (int n = 1; n <= Users; ++n) {
            const qv::test::LogWriter user(netDir() + qv::subDirForNumber(n));
            user.writeAlertLog(day, m_generator.alertLog(day));
            user.writeActivityLog(day, m_generator.activityLog(day));
        }
    }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString programDir() const { return m_root.path() + u"/prog/"_s; }
    QString historyPath() const { return netDir() + qv::HistoryDbFileName; }

    // The bytes the history's size and what an Update on `today` read of the site's databases.
    struct Cost
    {
        qint64 historySize = 0;
        qint64 read = 0;
        JobResult result;
    };
    Cost update(const QDate& today)
    {
        Cost cost;
        cost.historySize = QFileInfo(historyPath()).size();
        const qint64 before = qv::bytesReadFromDatabases();
        cost.result = runUpdate(netDir(), programDir(), today);
        cost.read = qv::bytesReadFromDatabases() - before;
        return cost;
    }

    QTemporaryDir m_root;
    qv::test::DayGenerator m_generator{23};
};

TEST_F(UpdateCostTest, AnUpdateReadsTheNotesAndWhatChangedNotTheHistory)
{
    const QDate today = FirstDay.addDays(Days);
    const Cost first = update(today);
    ASSERT_EQ(first.result.load.daysLoaded, 2 * Users * Days);

    const Cost nothingNew = update(today);
    EXPECT_EQ(nothingNew.result.load.daysLoaded, 0);
    EXPECT_EQ(nothingNew.result.load.logsRead, 0);
    ASSERT_GT(nothingNew.historySize, 1 << 20);
    EXPECT_LE(nothingNew.read * 5, nothingNew.historySize)
        << "an Update that found nothing new read " << nothingNew.read << " bytes of a history of "
        << nothingNew.historySize;

    // A day more for every user: the pages its rows, notes and index entries go to (a few for each
    // log), not every user's history again.
    writeDay(today);
    const Cost dayMore = update(today.addDays(1));
    EXPECT_EQ(dayMore.result.load.daysLoaded, 2 * Users);
    constexpr qint64 PerLogLoaded = 32 * 1024;
    EXPECT_LE(dayMore.read, dayMore.historySize / 5 + PerLogLoaded * dayMore.result.load.daysLoaded)
        << "an Update that loaded a day for every user read " << dayMore.read << " bytes of a history of "
        << dayMore.historySize << ", one that loaded nothing " << nothingNew.read;
    const auto expected = tableRows(historyPath());

    // What it wrote is what a fresh create of the same logs writes.
    ASSERT_TRUE(qv::CreateHistoryDatabase(historyPath()).ok());
    update(today.addDays(1));
    EXPECT_EQ(tableDifferences(expected, tableRows(historyPath())).toStdString(), "");
}

} // namespace
