#pragma once

#include "ReportFixture.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "logreports/DatabaseDates.h"
#include "logreports/LogLists.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <map>

namespace pellaxis::test {

// One day-total row, by the columns a summary reads.
struct DayRow
{
    std::array<int, 5> keyGiven{}, keyTaken{}, keySkipped{};
    int keyWork = 0, keystrokes = 0;
    std::array<int, 5> mouseGiven{}, mouseTaken{}, mouseSkipped{};
    int mouseWork = 0, mouseSeconds = 0, stretch = 0, restarts = 0, cycled = 0, errorKeys = 0;

    qv::AlertValues values() const
    {
        qv::AlertValues v{};
        for (int n = 0; n < 5; ++n) {
            v[size_t(qv::KeyL1Given + n)] = keyGiven[size_t(n)];
            v[size_t(qv::KeyL1Taken + n)] = keyTaken[size_t(n)];
            v[size_t(qv::KeyL1Skipped + n)] = keySkipped[size_t(n)];
            v[size_t(qv::MouseL1Given + n)] = mouseGiven[size_t(n)];
            v[size_t(qv::MouseL1Taken + n)] = mouseTaken[size_t(n)];
            v[size_t(qv::MouseL1Skipped + n)] = mouseSkipped[size_t(n)];
        }
        v[qv::KeyWorkMins] = keyWork;
        v[qv::KeystrokesValue] = keystrokes;
        v[qv::MouseWorkMins] = mouseWork;
        v[qv::MouseSecondsValue] = mouseSeconds;
        v[qv::StretchTimersGiven] = stretch;
        v[qv::RestartsValue] = restarts;
        v[qv::SettingsCycledValue] = cycled;
        v[qv::ErrorKeysValue] = errorKeys;
        return v;
    }
};

// The history database of the summary tests, written by the builder's writer. User 12 (folder
// QV000012.DIR) has day totals on 4, 5 and 7 March 2024 with hour rows of other values, a
// day of hour rows only (6 March) and a day whose total lacks its keystrokes (8 March). User
// 1001 has ten days from 20 February and a 4 March of its own. User 12's folder holds an alert
// log of 1 March, a day the database lacks, and one of 4 March, a day it holds.
class SummaryTest : public ReportTest
{
protected:
    static inline const QDate March1{2024, 3, 1};
    static inline const QDate March4{2024, 3, 4};
    static inline const QDate March5{2024, 3, 5};
    static inline const QDate March6{2024, 3, 6};
    static inline const QDate March7{2024, 3, 7};
    static inline const QDate March8{2024, 3, 8};
    static inline const QDate February20{2024, 2, 20};

    static DayRow march4()
    {
        DayRow d;
        d.keyGiven = {3, 2, 0, 0, 0};
        d.keyTaken = {2, 0, 0, 0, 0};
        d.keySkipped = {4, 3, 0, 0, 0}; // more skipped than offered
        d.keyWork = 120;
        d.keystrokes = 200;
        d.errorKeys = 3;
        d.mouseGiven = {4, 0, 1, 0, 0};
        d.mouseTaken = {3, 0, 0, 0, 0};
        d.mouseSkipped = {1, 0, 1, 0, 0};
        d.mouseWork = 90;
        d.mouseSeconds = 3000;
        d.stretch = 4;
        d.restarts = 2;
        d.cycled = 1;
        return d;
    }
    static DayRow march5()
    {
        DayRow d;
        d.keyGiven = {1, 0, 0, 0, 0};
        d.keyWork = 60;
        d.errorKeys = 5; // no keystrokes: no stress/fatigue value
        d.mouseWork = 30;
        d.mouseSeconds = 1501;
        d.restarts = 1;
        return d;
    }
    static DayRow march7()
    {
        DayRow d;
        d.keyGiven = {0, 1, 1, 1, 2};
        d.keySkipped = {0, 1, 0, 0, 1};
        d.keyWork = 200;
        d.keystrokes = 4000;
        d.errorKeys = 50;
        d.mouseGiven = {2, 2, 0, 0, 0};
        d.mouseSkipped = {1, 0, 0, 0, 0};
        d.mouseWork = 150;
        d.mouseSeconds = 6000;
        d.stretch = 1;
        d.cycled = 2;
        return d;
    }
    // Hour rows: values no report may show.
    static DayRow hourRow()
    {
        DayRow d;
        d.keyGiven = {9, 9, 9, 9, 9};
        d.keyWork = 999;
        d.keystrokes = 99999;
        d.mouseGiven = {9, 9, 9, 9, 9};
        d.mouseSeconds = 9999;
        d.restarts = 9;
        return d;
    }
    // Day i (0 to 9) of user 1001.
    static DayRow otherUserDay(int i)
    {
        DayRow d;
        d.keyGiven = {i, 1, 0, 0, i % 2};
        d.keySkipped = {1, 0, 0, 0, 0};
        d.keyWork = 10 * i + 5;
        d.keystrokes = 1000 + 7 * i;
        d.errorKeys = i * 3;
        d.mouseGiven = {i % 3, 0, 0, 0, 0};
        d.mouseWork = 3 * i;
        d.mouseSeconds = 100 * i + 1;
        d.stretch = i % 4;
        d.restarts = 1;
        d.cycled = i / 5;
        return d;
    }

    void SetUp() override
    {
        ReportTest::SetUp();
        ASSERT_TRUE(qv::CreateHistoryDatabase(historyPath()).ok());
        {
            auto db = qv::Database::open(historyPath());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            auto writer = qv::HistoryWriter::open(db.value());
            ASSERT_TRUE(writer.ok());
            qv::HistoryWriter& w = writer.value();
            qv::Transaction t(db.value());
            const auto day = [&](int user, const QDate& date, const DayRow& total) {
                ASSERT_TRUE(w.addAlertRow(user, qv::dataDate(date), 9, hourRow().values()));
                ASSERT_TRUE(w.addAlertRow(user, qv::dataDate(date), 0, total.values()));
                ASSERT_TRUE(w.addAlertRow(user, qv::dataDate(date), 10, hourRow().values()));
            };
            day(12, March4, march4());
            day(12, March5, march5());
            ASSERT_TRUE(w.addAlertRow(12, qv::dataDate(March6), 1, hourRow().values()));
            ASSERT_TRUE(w.addAlertRow(12, qv::dataDate(March6), 2, hourRow().values()));
            day(12, March7, march7());
            day(12, March8, march5());
            for (int i = 0; i < 10; ++i)
                day(1001, February20.addDays(i), otherUserDay(i));
            day(1001, March4, march7());
            ASSERT_TRUE(t.commit());
            ASSERT_TRUE(db.value().exec(
                QStringLiteral("UPDATE AlertSystem SET Keystrokes = NULL WHERE User_Num = 12 AND "
                               "Data_Date = 20240308 AND Data_Hour = '00'")));
        }
        qv::test::LogWriter logs(userFolder());
        logs.writeAlertLog(March1, march1Log());
        // A log of a database day: the database's figures count, never these.
        logs.writeAlertLog(March4, {qv::test::alertDataLine(9, 0, {5000, 5, 900, 0, 5000, 5, 900})});
    }

    // The log of the day the database lacks: keyboard levels 0, 1, 2, 2, 1, 3 (mouse starting at 2),
    // warnings, events and a RECOV line.
    static QStringList march1Log()
    {
        using qv::test::alertDataLine;
        return {
            QStringLiteral("STARTED 08:00"),
            alertDataLine(8, 0, {10, 0, 3, 0, 20, 2, 1}),
            alertDataLine(8, 1, {12, 1, 4, 0, 30, 2, 2}),
            QStringLiteral("Stretch Alert"),
            alertDataLine(8, 2, {14, 2, 4, 0, 0, 5, 2}),
            QStringLiteral("001 080300 99 4 9 9 9 4 9 9 9 9 RECOV"),
            QStringLiteral("Mouse Warning given at level 5"),
            alertDataLine(8, 3, {16, 2, 0, 0, 40, 5, 3}),
            alertDataLine(8, 4, {18, 1, 1, 0, 50, 1, 3}),
            QStringLiteral("CYCLED"),
            alertDataLine(8, 5, {20, 3, 2, 0, 60, 0, 4}),
        };
    }

    QString historyPath() const { return m_dir.filePath(QStringLiteral("TALYDATA.MDB")); }

    // The list entry of a day in the form the day lists give (new-form key).
    static QString entryOf(const QDate& day)
    {
        return FormatLogCaption(day, DateTexts::english()) + CaptionKeyGap +
               QString::number(day.year() / 100) + QLatin1Char('*');
    }

    // A summary request of user 12 (or another) over the days, with the user's database days.
    LogReportRequest summary(const QList<QDate>& days, const QList<int>& items,
                             const QString& subDir = QStringLiteral("QV000012.DIR")) const
    {
        LogReportRequest r = request();
        r.subDir = subDir;
        const DatabaseDates dates = LoadDatabaseDates(r.netDir, subDir, DateTexts::english());
        r.userNumber = dates.userNumber;
        r.userDbDates = dates.userDbDates;
        r.userDbDateKeys = dates.userDbDateKeys;
        for (const QDate& day : days)
            r.chosenDays << entryOf(day);
        for (int k : items)
            r.summaryItems[size_t(k)] = true;
        return r;
    }

    static QList<int> allItems() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}; }
};

} // namespace pellaxis::test
