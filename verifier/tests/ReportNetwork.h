#pragma once

#include "ReportDriver.h"
#include "TestKey.h"
#include "common/Dates.h"
#include "common/report/GridExport.h"
#include "common/report/ReportGrid.h"
#include "tests/support/NetworkBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vexlor::test {

// A network with users 1 to 3, the test key in its INI folder and a report grid; requests start
// from the network's folders and a fixed today.
class ReportNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv::setDisplayLocale(QLocale::c());
        ASSERT_TRUE(m_network.writeIniFiles().ok());
        QList<qv::UserRecord> slots;
        for (const char16_t* name : {u"Able", u"Baker", u"Carter"}) {
            qv::UserRecord user;
            user.lastName = QString::fromUtf16(name);
            user.firstName = QStringLiteral("Pat");
            user.userId = user.lastName.toUpper();
            slots.append(user);
        }
        ASSERT_TRUE(m_network.writeUsers(slots).ok());
        ASSERT_TRUE(
            qv::test::writeLogCheckIni(m_network.iniDir() + QStringLiteral("LOGCHECK.INI"), TestKeyValues));
    }

    ReportRequest request(int tab, ReportStyle style = ReportStyle::SingleUser) const
    {
        ReportRequest r;
        r.tab = tab;
        r.style = style;
        r.place = userPlace(1);
        r.userName = QStringLiteral("Pat Able");
        r.company = QStringLiteral("Acme Ltd");
        r.iniDir = m_network.iniDir();
        r.netDir = m_network.netDir();
        r.networkMode = true;
        r.today = QDate(2026, 12, 12);
        return r;
    }

    // Where the window reads a user's logs: NETDIR and the user's Sub_Dir.
    LogPlace userPlace(int user) const
    {
        return LogPlace::ofUser(m_network.netDir(), qv::subDirForNumber(user));
    }

    QString userFolder(int user) const
    {
        QString folder = m_network.userFolder(user);
        folder.chop(1);
        return folder;
    }

    // The CSV export of the grid.
    static std::string exported(const qv::ReportGrid& grid)
    {
        return qv::exportGridBytes(grid, QLatin1Char(',')).toStdString();
    }

    // Runs the report and returns its CSV export; a refused report fails the test.
    std::string run(const ReportRequest& r, bool* anyFailed = nullptr)
    {
        const auto result = RunReport(m_grid, r);
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        if (anyFailed)
            *anyFailed = result.ok() && result->anyFailed;
        EXPECT_EQ(m_grid.activeRow(), 4);
        EXPECT_EQ(m_grid.activeCol(), 1);
        return exported(m_grid);
    }

    // The day rows under "User <user>" of the all-users report in the view of the two options, up
    // to the first without details: date | verdict | details.
    QStringList allUsersRows(int user, bool failuresOnly, bool version)
    {
        ReportRequest r = request(1, ReportStyle::AllUsers);
        r.failuresOnly = failuresOnly;
        r.version = version;
        run(r);
        int row = 6;
        while (row <= m_grid.maxRows() && m_grid.text(1, row) != QStringLiteral("User %1").arg(user))
            ++row;
        EXPECT_LE(row, m_grid.maxRows());
        QStringList rows;
        for (++row; row <= m_grid.maxRows() && !m_grid.text(4, row).isEmpty(); ++row)
            rows.append(m_grid.text(2, row) + QLatin1Char('|') +
                        (m_grid.text(3, row).isEmpty() ? QStringLiteral("  ") : m_grid.text(3, row)) +
                        QLatin1Char('|') + m_grid.text(4, row));
        return rows;
    }

    QTemporaryDir m_root;
    qv::NetworkBuilder m_network{m_root.path()};
    qv::ReportGrid m_grid;
};

} // namespace vexlor::test
