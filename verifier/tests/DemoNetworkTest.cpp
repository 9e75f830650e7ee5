#include "ReportDriver.h"
#include "common/AlertLog.h"
#include "common/Dates.h"
#include "common/report/ReportGrid.h"
#include "tests/support/NetworkBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The demo network's logs carry check values from its own made-up LOGCHECK.INI: every log passes
// but the one with the altered line.
TEST(DemoNetwork, OneAlteredLineFailsTheAllUsersCheck)
{
    qv::setDisplayLocale(QLocale::c());
    QTemporaryDir root;
    qv::NetworkBuilder network(root.path());
    ASSERT_TRUE(network.writeDemoNetwork(QString(), QDate(2026, 1, 9)).ok());

    vexlor::ReportRequest request;
    request.tab = 1;
    request.style = vexlor::ReportStyle::AllUsers;
    request.iniDir = network.iniDir();
    request.netDir = network.netDir();
    request.networkMode = true;
    request.today = QDate(2026, 1, 10);
    qv::ReportGrid grid;
    const auto result = vexlor::RunReport(grid, request);
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    EXPECT_TRUE(result->anyFailed);

    QStringList failing;
    int genuine = 0;
    for (int row = 6; row <= grid.maxRows(); ++row) {
        if (grid.text(3, row) == u"* NO *"_s)
            failing.append(grid.text(2, row));
        else if (grid.text(3, row) == u" Yes  "_s)
            ++genuine;
    }
    EXPECT_EQ(failing.size(), 1) << failing.join(u"; "_s).toStdString();
    EXPECT_GT(genuine, 300);
    // The failing day is user 1's first, and column 4 holds its altered line.
    EXPECT_EQ(grid.text(1, 6), u"User 1"_s);
    EXPECT_EQ(grid.text(3, 7), u"* NO *"_s);
    QStringList details;
    for (int row = 7; !grid.text(4, row).isEmpty(); ++row)
        details.append(grid.text(4, row));
    int dataLines = 0;
    for (const QString& line : details)
        dataLines += qv::isLogDataLine(line) ? 1 : 0;
    EXPECT_EQ(dataLines, 1) << details.join(u"\n"_s).toStdString();
}
