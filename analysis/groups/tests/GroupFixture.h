/*
 * Builds, in a temporary network folder, the groups, history rows and request that the activity
 * report tests read. SetUp writes Alpha and Beta and the history rows, and request() returns a
 * GroupReportRequest over a three-record dictionary whose positions match Item. Tests then fill
 * definition columns with define() and run a builder through build(), which hands back the grid,
 * the graph and the outcome together. groupLastNames() and expectGolden() read what a build left
 * behind. The display locale is fixed in SetUp and restored in TearDown, so numbers format as
 * "12,000.00" in every test.
 */
#pragma once

#include "common/Dates.h"
#include "common/GroupFile.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "groups/GroupReportRequest.h"
#include "tests/support/GoldenExport.h"
#include "tests/support/HistoryRows.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

namespace pellaxis::test {

// A network folder with four users in two groups and their history rows, and a request over a
// two-record dictionary (Work Minutes, Keystrokes) with a third record qualified by Key_L1_Given.
//   Adams (1) and Clark (3) work 100/120 and 200/220 minutes on 1 and 2 March 2024, Brown (2)
//   30/50; Davis (4) has no rows. Alpha: Adams, Brown, Clark. Beta: Clark, Davis.
class GroupTest : public ::testing::Test
{
protected:
    // Positions in request()'s dictionary, 1-based: item 1 is record 0, so itemName(0) is empty.
    enum Item
    {
        WorkMinutes = 1,
        Keystrokes = 2,
        QualifiedMinutes = 3,
    };

    void SetUp() override
    {
        // A fixed US English locale keeps thousands separators and decimal points the same as in
        // the expected texts and golden files.
        qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        writeGroup(QStringLiteral("Alpha"), {adams(), brown(), clark()});
        writeGroup(QStringLiteral("Beta"), {clark(), davis()});
        using R = qv::HistoryRow;
        // Day totals use hour 0. The hour rows below carry only Key_Work_Mins, at hour indexes 9
        // and 15 of 1 March for Adams.
        const auto day = [](int user, int date, qint64 mins, qint64 keys, qint64 l1 = 0) {
            return R{user,
                     date,
                     0,
                     {{QStringLiteral("Key_Work_Mins"), mins},
                      {QStringLiteral("Keystrokes"), keys},
                      {QStringLiteral("Key_L1_Given"), l1}}};
        };
        ASSERT_TRUE(
            qv::writeHistoryRows(netDir(), {day(1, 20240301, 100, 5000, 1), day(1, 20240302, 120, 7000),
                                            day(2, 20240301, 30, 900), day(2, 20240302, 50, 1100, 2),
                                            day(3, 20240301, 200, 9000), day(3, 20240302, 220, 11000),
                                            R{1, 20240301, 9, {{QStringLiteral("Key_Work_Mins"), 40}}},
                                            R{1, 20240301, 15, {{QStringLiteral("Key_Work_Mins"), 60}}}})
                .ok());
    }
    void TearDown() override { qv::setDisplayLocale(QLocale()); }

    static qv::GroupMember member(const QString& last, const QString& first, int number)
    {
        // The number is padded to six digits, so member 1 gets directory "QV000001.DIR" and id
        // "ID1".
        return {last, QStringLiteral(" "), first,
                QStringLiteral("QV%1.DIR").arg(number, 6, 10, QLatin1Char('0')),
                QStringLiteral("ID%1").arg(number)};
    }
    static qv::GroupMember adams() { return member(QStringLiteral("Adams"), QStringLiteral("Ann"), 1); }
    static qv::GroupMember brown() { return member(QStringLiteral("Brown"), QStringLiteral("Bob"), 2); }
    static qv::GroupMember clark() { return member(QStringLiteral("Clark"), QStringLiteral("Cy"), 3); }
    static qv::GroupMember davis() { return member(QStringLiteral("Davis"), QStringLiteral("Di"), 4); }

    void writeGroup(const QString& name, const QList<qv::GroupMember>& members)
    {
        // Each call creates a new .GRP file under the network folder and adds the members in the
        // order given, which is the order the report lists them in.
        auto group = qv::GroupFile::create(netDir() + name + QStringLiteral(".GRP"));
        ASSERT_TRUE(group.ok()) << group.error().toStdString();
        for (const qv::GroupMember& m : members)
            ASSERT_TRUE(group.value().add(m).ok());
    }

    // Ends with '/' because callers append file names directly.
    QString netDir() const { return m_dir.path() + QLatin1Char('/'); }

    GroupReportRequest request() const
    {
        GroupReportRequest r;
        // The third record reuses Key_Work_Mins with Key_L1_Given as its qualifier, so its values
        // keep only the rows where that column is set.
        r.dictionary = {{QStringLiteral("Key_Work_Mins"), QString()},
                        {QStringLiteral("Keystrokes"), QString()},
                        {QStringLiteral("Key_Work_Mins"), QStringLiteral("Key_L1_Given")}};
        r.netDir = netDir();
        // A fixed print date keeps the head block, and so the golden output, the same on every
        // run.
        r.printDate = QStringLiteral("Tuesday, March 5, 2024");
        r.allDbDates = {20240301, 20240302};
        return r;
    }

    static QString itemName(int item)
    {
        static const QStringList names = {QString(), QStringLiteral("Work Minutes"),
                                          QStringLiteral("Keystrokes"), QStringLiteral("Qualified Minutes")};
        // value() gives an empty name for 0 or any position past 3, e.g. 9.
        return names.value(item);
    }

    // Definition column col (1-based) over the item, with the given cell texts by row.
    static void define(GroupReportRequest& r, int col, int item,
                       std::initializer_list<std::pair<int, QString>> rows = {})
    {
        // col is 1-based; column 1 is columns[0]. Only the rows given are overwritten, besides row
        // 1, which takes the item's name.
        DefinitionColumnCells& c = r.columns[size_t(col - 1)];
        c.itemPosition = item;
        c.cells[1] = itemName(item);
        for (const auto& [row, text] : rows)
            c.cells[size_t(row)] = text;
    }

    // The grid and graph of a build on a freshly reset viewer.
    struct Built
    {
        std::unique_ptr<qv::ReportGrid> grid = std::make_unique<qv::ReportGrid>();
        std::unique_ptr<qv::ReportGraph> graph = std::make_unique<qv::ReportGraph>();
        GroupReportOutcome outcome;
    };
    template <class Build> static Built build(const GroupReportRequest& r, Build builder)
    {
        Built b;
        // The viewer starts at 1500 rows and 23 columns, as a freshly opened viewer would; reports
        // longer than that must grow it.
        qv::ResetReportViewer(*b.grid, 1500, 23);
        // A default GroupProgress is passed, so progress goes nowhere unless the builder supplies
        // its own.
        b.outcome = builder(r, *b.grid, *b.graph, GroupProgress());
        return b;
    }

    static QString exported(const qv::ReportGrid& grid) { return qv::test::exportedCsv(grid); }

    // Compares the export with tests/golden/<name>.csv. With QV_UPDATE_GOLDEN set the file is
    // written instead, and the test fails so that the new text is looked at.
    static void expectGolden(const qv::ReportGrid& grid, const QString& name)
    {
        qv::test::expectGoldenCsv(grid, QStringLiteral(GROUPS_GOLDEN_DIR), name);
    }

    QStringList groupLastNames(const QString& name) const
    {
        QStringList names;
        auto group = qv::GroupFile::open(netDir() + name);
        if (!group)
            return {QStringLiteral("(no group: %1)").arg(group.error())};
        for (const qv::GroupMember& m : group.value().membersInTableOrder().value())
            names << m.lastName;
        return names;
    }

    QTemporaryDir m_dir;
};

} // namespace pellaxis::test
