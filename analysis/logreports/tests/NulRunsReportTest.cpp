// The log reports of a day whose logs a workstation left with NUL bytes when it stopped while it
// wrote (from inside a line on, then whole lines after them): they show and count the same rows as
// the same logs without the NUL bytes and the line they cut, and the alert-level summary names the
// log once.
#include "SummaryFixture.h"
#include "logreports/ActivityReport.h"
#include "logreports/LogReportDriver.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogWriter.h"

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::activityDataLine;
using qv::test::alertDataLine;

namespace {

QByteArray crLfLines(const QStringList& lines)
{
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1();
}

// The line with n NUL bytes put in right after the first `after` of it.
QByteArray withNulsAfter(const QString& line, const QString& after, int n)
{
    const qsizetype at = line.indexOf(after) + after.size();
    return line.left(at).toLatin1() + QByteArray(n, '\0') + line.mid(at).toLatin1();
}

class NulRunsReportTest : public test::SummaryTest
{
protected:
    // What the three reports of 1 March show: the minute detail of the alert log, its alert-level
    // summary and what that says besides, and the activity detail.
    struct Shown
    {
        QString alertDetail;
        QString levels;
        QStringList notices;
        QString activity;
    };

    Shown reports()
    {
        Shown shown;
        qv::ReportGrid grid;
        LogReportRequest detail = request();
        detail.entry = entryOf(March1);
        detail.fromHour = 0;
        detail.toHour = 24;
        detail.includeIdle = true;
        for (int k = 0; k < 10; ++k)
            detail.items[k] = true;
        EXPECT_TRUE(GenerateReportQVL(detail, grid).ok());
        shown.alertDetail = exported(grid);

        LogReportRequest levels = summary({March1}, allItems());
        levels.alertLevelStyle = true;
        SummaryRun run;
        EXPECT_TRUE(GenerateSummaryReportQVL(levels, grid, {}, &run).ok());
        shown.levels = exported(grid);
        shown.notices = run.notices;

        EXPECT_TRUE(GenerateReportQVT(detail, grid).ok());
        shown.activity = exported(grid);
        return shown;
    }

    QString alertLog() const { return userFolder() + u"/20240301.QVL"_s; }
    QString activityLog() const { return userFolder() + u"/20240301.QVT"_s; }
};

TEST_F(NulRunsReportTest, TheReportsShowTheWholeLinesAndNothingOfWhatTheNulBytesCut)
{
    const QStringList alertBefore{u"STARTED 08:00"_s, alertDataLine(8, 0, {10, 0, 3, 0, 20, 2, 1}),
                                  alertDataLine(8, 1, {12, 1, 4, 0, 30, 2, 2}),
                                  alertDataLine(8, 2, {14, 2, 5, 0, 9, 2, 3})};
    const QString alertCut = alertDataLine(8, 3, {1234, 3, 6, 0, 40, 5, 4});
    const QStringList alertAfter{u"STARTED 08:20"_s, alertDataLine(8, 20, {18, 1, 1, 0, 50, 1, 3}), u"CYCLED"_s,
                                 alertDataLine(8, 21, {20, 3, 2, 0, 60, 0, 4})};
    const QStringList activityBefore{u"User Project: Audit (Review)"_s,
                                     activityDataLine(8, 0, u"Letter.doc"_s, u"WORDPAD"_s, {{8, 2}, {65, 3}})};
    const QString activityCut = activityDataLine(8, 3, u"Budget.xls"_s, u"EXCEL"_s, {{65, 12}, {8, 3}});
    const QStringList activityAfter{activityDataLine(8, 20, u"Inbox"_s, u"OUTLOOK"_s, {{46, 1}}),
                                    u"User Notes: restarted"_s};
    const QByteArray block(5000, '\0');
    const struct
    {
        const char* name;
        QByteArray alert;
        QByteArray activity;
        QString nul; // the words that name the alert log
    } cases[] = {
        {"whole lines right after the NUL bytes",
         crLfLines(alertBefore) + alertCut.left(14).toLatin1() + block + crLfLines(alertAfter),
         crLfLines(activityBefore) + activityCut.left(20).toLatin1() + block + crLfLines(activityAfter),
         u"holds 4.9 KB of NUL bytes in 1 run"_s},
        {"a line end between the NUL bytes and the whole lines",
         crLfLines(alertBefore) + alertCut.left(14).toLatin1() + block + "\r\n" + crLfLines(alertAfter),
         crLfLines(activityBefore) + activityCut.left(20).toLatin1() + block + "\r\n" + crLfLines(activityAfter),
         u"holds 4.9 KB of NUL bytes in 1 run"_s},
        {"NUL bytes inside a number",
         crLfLines(alertBefore) + withNulsAfter(alertCut, u" 12"_s, 37) + "\r\n" + crLfLines(alertAfter),
         crLfLines(activityBefore) + withNulsAfter(activityCut, u" 1"_s, 37) + "\r\n" + crLfLines(activityAfter),
         u"holds 37 bytes of NUL bytes in 1 run"_s},
    };
    qv::test::writeBytes(alertLog(), crLfLines(alertBefore + alertAfter));
    qv::test::writeBytes(activityLog(), crLfLines(activityBefore + activityAfter));
    const Shown plain = reports();
    ASSERT_TRUE(plain.notices.isEmpty()) << plain.notices.join(u'\n').toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeBytes(alertLog(), c.alert);
        qv::test::writeBytes(activityLog(), c.activity);
        const Shown damaged = reports();
        EXPECT_EQ(damaged.alertDetail.toStdString(), plain.alertDetail.toStdString());
        EXPECT_EQ(damaged.levels.toStdString(), plain.levels.toStdString());
        EXPECT_EQ(damaged.activity.toStdString(), plain.activity.toStdString());
        EXPECT_EQ(damaged.notices,
                  QStringList{QDir::toNativeSeparators(alertLog()) + u' ' + c.nul +
                              u", which are no lines: they were passed over with the 1 line they cut, and the lines "
                              u"around them read."_s});
    }
}

} // namespace
