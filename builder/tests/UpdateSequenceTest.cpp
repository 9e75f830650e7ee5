// Updates in the order a site runs them (a day's log loaded, the next day's log later, a log that
// grew, updates with nothing changed) leave every table as a fresh create of the same files would:
// a log loaded again replaces the rows its own earlier load wrote, whatever their dates, and
// nothing another log wrote; a log loaded and unchanged is not read again.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "common/HistoryDatabase.h"
#include "tests/support/HistoryRows.h"
#include "tests/support/LogWriter.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate Day1(2026, 12, 10);
const QDate Day2(2026, 12, 11);
const QDate Today(2026, 12, 14);

// One user's folder in the network being updated: logs are written there with a time within
// their day (an old-form name takes its day from it), a later time for each later write.
class Folder
{
public:
    Folder(const QString& netDir, LogNameForm form) : m_writer(netDir + u"QV000001.DIR"_s), m_form(form) {}
    void alert(const QDate& day, const QStringList& lines) const { write(u"QVL"_s, day, lines, m_form); }
    void activity(const QDate& day, const QStringList& lines) const { write(u"QVT"_s, day, lines, m_form); }
    // A log under the other form of name than the folder's.
    void otherFormAlert(const QDate& day, const QStringList& lines) const
    {
        write(u"QVL"_s, day, lines, m_form == LogNameForm::New ? LogNameForm::Old : LogNameForm::New);
    }

private:
    void write(const QString& extension, const QDate& day, const QStringList& lines, LogNameForm form) const
    {
        static int writes = 0;
        m_writer.write(extension, day, lines, form, qv::test::LineEnd::CrLf,
                       QDateTime(day, QTime(20, 0).addSecs(60 * (++writes % 200))));
    }
    LogWriter m_writer;
    LogNameForm m_form;
};

struct Step
{
    const char* what;
    std::function<void(const Folder&)> write;
};

class UpdateSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString freshDir() const { return m_root.path() + u"/fresh/"_s; }

    // A network of one user with an empty history and no logs.
    void newNetwork(const QString& net) const
    {
        QDir(net).removeRecursively();
        makeNetwork(net, {person(u"Adams"_s, u"Ann"_s)});
        ASSERT_TRUE(qv::CreateHistoryDatabase(net + qv::HistoryDbFileName).ok());
    }

    JobResult update(const QString& net) const { return runUpdate(net, m_root.path() + u"/prog/"_s, Today); }

    // What a fresh create of the files the updated network holds now writes.
    std::map<QString, QStringList> freshCreate() const
    {
        return freshCreateOf(netDir(), freshDir(), m_root.path() + u"/prog/"_s, Today);
    }

    // Runs the steps on a new network: after each, three updates (the last two with nothing
    // changed), each compared table by table with a fresh create of the same files.
    void runSteps(LogNameForm form, const QList<Step>& steps) const
    {
        newNetwork(netDir());
        const Folder folder(netDir(), form);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.write(folder);
            const auto fresh = freshCreate();
            for (int round = 1; round <= 3; ++round) {
                SCOPED_TRACE(round);
                const JobResult updated = update(netDir());
                EXPECT_EQ(tableDifferences(fresh, historyContents(netDir() + qv::HistoryDbFileName)).toStdString(), "");
                if (round > 1) {
                    EXPECT_EQ(updated.load.logsRead, 0) << "an unchanged log noted as loaded is not read again";
                }
            }
        }
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(UpdateSequenceTest, EveryTableIsAsAFreshCreateAfterEveryUpdate)
{
    const QStringList evening = minutes(22, 0, 90);
    const QStringList morning = minutes(9, 0, 40);
    const QStringList afternoon = minutes(14, 0, 30);
    const struct
    {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"a day of user actions only, one dated the next day",
         {{"actions only",
           [](const Folder& f) {
               f.alert(Day1, {action(u"Exercise Guide"_s, Day1, 14), action(u"Stretch Break"_s, Day2, 0)});
           }}}},
        {"a log past midnight, then the next day's own log, then that log grown",
         {{"the first day, its last action dated the next day",
           [&](const Folder& f) { f.alert(Day1, evening + QStringList{action(u"Stretch Break"_s, Day2, 0)}); }},
          {"the next day's log, two uses of one tool in one hour",
           [&](const Folder& f) {
               f.alert(Day2, morning + QStringList{action(u"Eye Rest"_s, Day2, 9), action(u"Eye Rest"_s, Day2, 9)});
           }},
          {"the next day's log grown",
           [&](const Folder& f) {
               f.alert(Day2, morning + QStringList{action(u"Eye Rest"_s, Day2, 9), action(u"Eye Rest"_s, Day2, 9)} +
                                 afternoon + QStringList{action(u"Exercise Guide"_s, Day2, 14)});
           }}}},
        {"a loaded day's log grown past midnight",
         {{"loaded before midnight",
           [&](const Folder& f) {
               f.alert(Day1, evening);
               f.activity(Day1, {qv::test::activityDataLine(22, 0, u"Report"_s, u"Editor"_s, {{8, 2}, {65, 4}})});
           }},
          {"grown past midnight",
           [&](const Folder& f) {
               f.alert(Day1, evening + QStringList{action(u"Stretch Break"_s, Day2, 0)});
               f.activity(Day1, {qv::test::activityDataLine(22, 0, u"Report"_s, u"Editor"_s, {{8, 2}, {65, 4}}),
                                 qv::test::activityDataLine(23, 50, u"Report"_s, u"Editor"_s, {{8, 1}, {46, 3}}),
                                 u"User Notes: figures checked"_s});
           }},
          {"grown again, another action dated the next day",
           [&](const Folder& f) {
               f.alert(Day1, evening + QStringList{action(u"Stretch Break"_s, Day2, 0),
                                                   action(u"Stretch Break"_s, Day2, 0)});
           }},
          {"the next day's own log",
           [&](const Folder& f) { f.alert(Day2, morning + QStringList{action(u"Stretch Break"_s, Day2, 9)}); }}}},
        {"an activity log with notes and no Backspace or Delete",
         {{"notes only",
           [](const Folder& f) {
               f.activity(Day1, {u"User Project: Alpha (Draft)"_s,
                                 qv::test::activityDataLine(9, 0, u"Report"_s, u"Editor"_s, {{65, 3}}),
                                 u"User Notes: figures checked"_s});
           }}}},
        {"two logs of one date, the first of user actions only",
         {{"both loaded",
           [&](const Folder& f) {
               f.alert(Day1, {action(u"Exercise Guide"_s, Day2, 0)});
               f.otherFormAlert(Day1, morning + QStringList{action(u"Eye Rest"_s, Day1, 9)});
           }},
          {"the first grown to write the day's counts",
           [&](const Folder& f) {
               f.alert(Day1, QStringList{action(u"Exercise Guide"_s, Day2, 0)} + afternoon);
           }}}},
    };
    for (const LogNameForm form : {LogNameForm::New, LogNameForm::Old}) {
        SCOPED_TRACE(form == LogNameForm::New ? "new-form names" : "old-form names");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            runSteps(form, c.steps);
        }
    }
}

// Rows are removed by the log that wrote them, never by their values: two uses of one tool in one
// hour are two rows, and stay two when their log, or another log of their date, is loaded again.
TEST_F(UpdateSequenceTest, TwoUsesOfOneToolInOneHourStayTwo)
{
    newNetwork(netDir());
    const Folder folder(netDir(), LogNameForm::New);
    const QStringList twice{action(u"Eye Rest"_s, Day2, 0), action(u"Eye Rest"_s, Day2, 0)};
    const auto uses = [this] {
        auto db = qv::Database::openReadOnly(netDir() + qv::HistoryDbFileName);
        return db ? db.value()
                        .value(u"SELECT count(*) FROM QVSystemUsage WHERE Data_Date = 20261211 AND Data_Hour = '00'"_s)
                        .value()
                        .toInt()
                  : -1;
    };
    folder.alert(Day1, minutes(23, 0, 30) + twice);
    update(netDir());
    EXPECT_EQ(uses(), 2);
    folder.alert(Day2, twice + minutes(9, 0, 10));
    update(netDir());
    EXPECT_EQ(uses(), 4) << "two from each day's log";
    folder.alert(Day1, minutes(23, 0, 40) + twice);
    update(netDir());
    EXPECT_EQ(uses(), 4) << "the grown log replaced its own two, and only those";
}

// A history written before the rows of each log were noted: its rows belong to no log. The first
// update reads every log still there once and loads it again, the rows of its day and of every date
// its rows carry that belong to no log replaced; the history is then a fresh create's, and later
// updates read only what changed.
TEST_F(UpdateSequenceTest, RowsFromBeforeTheRowsWereNotedAreReplacedOnceByEveryLogLoadedAgain)
{
    newNetwork(netDir());
    const Folder folder(netDir(), LogNameForm::New);
    folder.alert(Day1, minutes(9, 0, 20) + QStringList{action(u"Eye Rest"_s, Day1, 9), action(u"Eye Rest"_s, Day2, 0)});
    folder.alert(Day2, minutes(9, 0, 20));
    update(netDir());
    const QString history = netDir() + qv::HistoryDbFileName;
    {
        ASSERT_TRUE(qv::writeEarlierNotes(history, qv::EarlierNotes::LogsOnly));
        auto db = qv::Database::open(history);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"DROP TABLE "_s + qv::LogsToReloadTableName));
        // The next day's tool use counted twice, as an earlier version did when its log grew.
        ASSERT_TRUE(db.value().exec(u"INSERT INTO QVSystemUsage SELECT * FROM QVSystemUsage WHERE Data_Date = ?"_s,
                                    {20261211}));
    }
    const JobResult upgraded = update(netDir());
    EXPECT_EQ(upgraded.load.logsRead, 2) << "every log read once";
    EXPECT_EQ(tableDifferences(freshCreate(), historyContents(history)).toStdString(), "");
    EXPECT_EQ(update(netDir()).load.logsRead, 0);
}
