// A log that grew after its day was loaded, its loaded part unchanged, has that day loaded again by
// the next update; a log that shrank or changed keeps the day's rows and is named; an update that
// finds every log as it was loaded reads none.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "LoadedLogs.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "tests/support/HistoryRows.h"
#include "tests/support/LogWriter.h"

#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogWriter;

namespace {

const QDate Day(2026, 3, 2);
const QDate OtherDay(2026, 3, 3);
const QDate Today(2026, 3, 12);

// The rows of one user's day in the five tables its logs fill, names in place of the ids (a name
// gets another id when it is met in another order), each table's rows sorted.
std::map<QString, QStringList> dayRows(const QString& netDir, int user, const QDate& day)
{
    std::map<QString, QStringList> tables;
    auto db = qv::Database::openReadOnly(netDir + qv::HistoryDbFileName);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return tables;
    const int date = day.year() * 10000 + day.month() * 100 + day.day();
    for (const auto& [table, columns] : logRowColumns()) {
        auto rows = qv::sortedRows(db.value(),
                                   u"SELECT %1 FROM %2 t WHERE t.User_Num = ? AND t.Data_Date = ?"_s.arg(columns, table),
                                   {user, date});
        EXPECT_TRUE(rows.ok()) << table.toStdString() << ": " << rows.error().toStdString();
        tables[table] = rows ? *rows : QStringList();
    }
    return tables;
}

class GrownLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const QString& net : {netDir(), freshDir()}) {
            makeNetwork(net, {person(u"Adams"_s, u"Ann"_s)});
            ASSERT_TRUE(qv::CreateHistoryDatabase(net + qv::HistoryDbFileName).ok());
        }
        m_generator.dataLines = 600;
        m_alert = m_generator.alertLog(Day);
        m_activity = m_generator.activityLog(Day);
    }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString freshDir() const { return m_root.path() + u"/fresh/"_s; }
    static LogWriter user1(const QString& net) { return LogWriter(net + u"QV000001.DIR"_s); }

    // Both logs of Day with the first part of their lines (a third, or all), last written at the
    // given time.
    void writeDay(const QString& net, qsizetype alertLines, qsizetype activityLines,
                  const QDateTime& lastWrite = QDateTime(Day, QTime(12, 0))) const
    {
        const LogWriter writer = user1(net);
        writer.write(u"QVL"_s, Day, m_alert.first(alertLines), qv::test::LogNameForm::New,
                     qv::test::LineEnd::CrLf, lastWrite);
        writer.write(u"QVT"_s, Day, m_activity.first(activityLines), qv::test::LogNameForm::New,
                     qv::test::LineEnd::CrLf, lastWrite);
    }
    void writeThirds(const QString& net) const { writeDay(net, m_alert.size() / 3, m_activity.size() / 3); }
    void writeWhole(const QString& net, const QDateTime& lastWrite = QDateTime(Day, QTime(23, 0))) const
    {
        writeDay(net, m_alert.size(), m_activity.size(), lastWrite);
    }

    JobResult update(const QString& net) const { return runUpdate(net, m_root.path() + u"/prog/"_s, Today); }

    QTemporaryDir m_root;
    qv::test::DayGenerator m_generator{5};
    QStringList m_alert, m_activity;
};

} // namespace

TEST_F(GrownLogTest, ALogThatGrewIsLoadedAgainAsAFreshLoadOfTheWholeLogWould)
{
    writeWhole(freshDir());
    update(freshDir());
    const auto whole = dayRows(freshDir(), 1, Day);
    for (const auto& [table, rows] : whole)
        ASSERT_FALSE(rows.isEmpty()) << table.toStdString() << ": the whole day fills every table";

    // Loaded while both logs were a third of their length; another day beside them stays as it is.
    writeThirds(netDir());
    user1(netDir()).writeAlertLog(OtherDay, m_generator.alertLog(OtherDay));
    const JobResult first = update(netDir());
    EXPECT_EQ(first.load.daysLoaded, 3);
    const auto other = dayRows(netDir(), 1, OtherDay);
    ASSERT_NE(dayRows(netDir(), 1, Day).at(u"AlertSystem"_s), whole.at(u"AlertSystem"_s));

    writeWhole(netDir());
    const JobResult grown = update(netDir());
    EXPECT_EQ(grown.load.daysReloaded, 2);
    EXPECT_EQ(grown.load.logsRead, 2) << "only the logs whose size or time changed are read";
    EXPECT_TRUE(grown.load.changedLogs.isEmpty()) << grown.load.changedLogs.join(u'\n').toStdString();
    EXPECT_EQ(grown.finalStatus(), u"Database Updated."_s);
    EXPECT_EQ(dayRows(netDir(), 1, Day), whole);
    EXPECT_EQ(dayRows(netDir(), 1, OtherDay), other);

    // The next update finds every log as it was loaded and reads none.
    const JobResult again = update(netDir());
    EXPECT_EQ(again.load.logsRead, 0);
    EXPECT_EQ(again.load.daysLoaded, 0);
    EXPECT_EQ(dayRows(netDir(), 1, Day), whole);
}

TEST_F(GrownLogTest, ALogThatShrankOrChangedKeepsItsRowsAndIsNamed)
{
    const QDateTime later(Day, QTime(23, 30));
    // The alert log's first data line with its minute changed: the same length.
    const auto altered = [this](qsizetype lines) {
        QStringList alert = m_alert.first(lines);
        QString& line = alert[1];
        line[7] = line[7] == u'1' ? u'2' : u'1';
        return alert;
    };
    const auto alterAlertLog = [&] {
        user1(netDir()).write(u"QVL"_s, Day, altered(m_alert.size()), qv::test::LogNameForm::New,
                              qv::test::LineEnd::CrLf, later);
    };
    const struct
    {
        const char* name;
        bool thirdFirst; // loaded while the logs were a third of their length
        std::function<void()> change;
        bool named;    // named as changed after loading
        int readsNext; // logs the update after that one reads
    } cases[] = {
        {"shrunk", false, [&] { writeDay(netDir(), m_alert.size() / 3, m_activity.size(), later); }, true, 1},
        {"grown, its loaded part altered", true, alterAlertLog, true, 1},
        {"altered, its length kept", false, alterAlertLog, true, 1},
        {"written again as it was", false, [&] { writeWhole(netDir(), later); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + qv::HistoryDbFileName).ok());
        if (c.thirdFirst)
            writeThirds(netDir());
        else
            writeWhole(netDir());
        update(netDir());
        const auto loaded = dayRows(netDir(), 1, Day);

        c.change();
        const JobResult result = update(netDir());
        EXPECT_EQ(dayRows(netDir(), 1, Day), loaded);
        EXPECT_EQ(result.load.daysReloaded, 0);
        EXPECT_EQ(result.finalStatus(), u"Database Updated."_s);
        const QString log = u"user 1, 20260302 (20260302.QVL)"_s;
        if (c.named) {
            EXPECT_EQ(result.load.changedLogs, QStringList{log});
            EXPECT_TRUE(result.problemMessage().contains(log)) << result.problemMessage().toStdString();
        } else {
            EXPECT_TRUE(result.load.changedLogs.isEmpty())
                << result.load.changedLogs.join(u'\n').toStdString();
        }
        // A changed log is read and named again by every update; one only written again at
        // another time has that time noted and is not read again.
        EXPECT_EQ(update(netDir()).load.logsRead, c.readsNext);
        EXPECT_EQ(dayRows(netDir(), 1, Day), loaded);
    }
}

// A history file from before the notes of loaded logs: the loader gives it the notes first;
// the job adds the tables and loads every log still there once, as it stands (a grown one whole),
// and from then on loads a log again only when it grew.
TEST_F(GrownLogTest, AnOlderFileHasItsLogsLoadedOnceAndNotedFromThenOn)
{
    const QString history = netDir() + qv::HistoryDbFileName;
    ASSERT_TRUE(qv::writeEarlierNotes(history, qv::EarlierNotes::None));
    {
        auto db = qv::Database::open(history);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"DROP TABLE "_s + qv::LogsToReloadTableName));
    }
    writeThirds(netDir());
    LoadOptions options;
    options.netDir = netDir();
    options.userSlotCount = 1;
    options.today = Today;
    RecordingProgress progress;
    const auto older = LoadHistoryDatabase(options, progress);
    ASSERT_TRUE(older.ok()) << older.error().toStdString();
    EXPECT_EQ(older->daysLoaded, 2);

    writeWhole(netDir());
    const JobResult upgraded = update(netDir());
    {
        auto db = qv::Database::open(history);
        ASSERT_TRUE(db.ok());
        EXPECT_TRUE(qv::hasLoadedLogsTable(db.value()).value());
    }
    EXPECT_EQ(upgraded.load.logsRead, 2) << "both logs of the day read once";
    EXPECT_TRUE(upgraded.load.changedLogs.isEmpty());
    writeWhole(freshDir());
    update(freshDir());
    EXPECT_EQ(tableDifferences(dayRows(freshDir(), 1, Day), dayRows(netDir(), 1, Day)).toStdString(), "")
        << "the grown log loaded whole";
    EXPECT_EQ(update(netDir()).load.logsRead, 0);

    // A day loaded from now on is noted, so its growth is loaded.
    const QStringList otherLines = m_generator.alertLog(OtherDay);
    user1(netDir()).writeAlertLog(OtherDay, otherLines.first(otherLines.size() / 3));
    EXPECT_EQ(update(netDir()).load.daysLoaded, 1);
    user1(netDir()).write(u"QVL"_s, OtherDay, otherLines, qv::test::LogNameForm::New, qv::test::LineEnd::CrLf,
                          QDateTime(OtherDay, QTime(23, 0)));
    const JobResult grown = update(netDir());
    EXPECT_EQ(grown.load.daysReloaded, 1);
    EXPECT_EQ(grown.load.logsRead, 1);
}

TEST(LoadedLogs, ACheckedPrefixTellsGrowthFromChange)
{
    const QByteArray loaded = "001 0800 1 2 3\r\n002 0801 4 5 6\r\n003 08";
    const qv::LogIdentity identity{loaded.size(), 0, qv::logChecksum(loaded)};
    QByteArray flipped = loaded + "02 7";
    flipped[9] = '9';
    const struct
    {
        const char* name;
        QByteArray now;
        LogChange expected;
    } cases[] = {
        {"the same bytes", loaded, LogChange::Unchanged},
        {"more after them", loaded + "02 7 8 9\r\n", LogChange::Grown},
        {"one byte fewer", loaded.chopped(1), LogChange::Changed},
        {"a byte of the loaded part changed", flipped, LogChange::Changed},
        {"empty", QByteArray(), LogChange::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareWithLoaded(identity, c.now), c.expected);
    }
    // Every single-byte change of a longer text changes the checksum, wherever it lies.
    const QByteArray text(37, 'a');
    for (qsizetype i = 0; i < text.size(); ++i) {
        QByteArray changed = text;
        changed[i] = 'b';
        EXPECT_NE(qv::logChecksum(changed), qv::logChecksum(text)) << "byte " << i;
    }
}
