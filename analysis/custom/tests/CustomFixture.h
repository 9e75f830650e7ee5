#pragma once

#include "common/Database.h"
#include "common/Dates.h"
#include "common/GroupFile.h"
#include "common/report/GridExport.h"
#include "common/report/GridFile.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGrid.h"
#include "custom/CustomFrame.h"
#include "tests/support/NetworkBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A small network: four users (one with an apostrophe in his name, one without a first name),
// the groups Team (1, 2, 3, 4) and Solo (2), a month-day display locale.
class CustomFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(m_dir.isValid());
        m_net = std::make_unique<qv::NetworkBuilder>(m_dir.path() + u'/');
        const QList<qv::UserRecord> users{
            {0, QStringLiteral("Able"), QString(), QStringLiteral("Ann"), QString(), QStringLiteral("U1")},
            {0, QStringLiteral("O'Brien"), QString(), QStringLiteral("Pat"), QString(),
             QStringLiteral("O'B2")},
            {0, QStringLiteral("Cole"), QString(), QString(), QString(), QStringLiteral("u3")},
            {0, QStringLiteral("Dunn"), QString(), QStringLiteral("Dee"), QString(), QStringLiteral("U4")},
        };
        ASSERT_TRUE(m_net->writeUsers(users).ok());
        ASSERT_TRUE(m_net->writeGroup(QStringLiteral("Team"), {1, 2, 3, 4}).ok());
        ASSERT_TRUE(m_net->writeGroup(QStringLiteral("Solo"), {2}).ok());
    }

    QString netDir() const { return m_net->netDir(); }

    pellaxis::CustomFrameOptions options(const QStringList& groups) const
    {
        pellaxis::CustomFrameOptions o;
        o.groups = groups;
        o.netDir = netDir();
        o.printDate = QStringLiteral("Saturday, December 12, 2026");
        return o;
    }

    // The viewer as the generators leave it before a build.
    void resetViewer() { qv::ResetReportViewer(m_grid, 1500, 23); }

    static int serial(int y, int m, int d) { return int(qv::dateSerial(QDate(y, m, d))); }

    // The export lines of the grid, each field as GridExport writes it.
    static QStringList exportLines(const qv::ReportGrid& grid)
    {
        const QString text = QString::fromLatin1(qv::exportGridBytes(grid, u','));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    // One expected export line of cols fields: cells by column (from 1), the rest empty.
    static QString line(int cols, const std::map<int, QString>& cells)
    {
        QStringList fields;
        for (int col = 1; col <= cols; ++col) {
            const auto found = cells.find(col);
            fields << qv::exportField(found == cells.end() ? QString() : found->second, u',');
        }
        return fields.join(u',');
    }
    // The texts of row from column 2 on, up to the last non-empty one.
    static QStringList rowTexts(const qv::ReportGrid& grid, int row)
    {
        QStringList texts;
        for (int col = 2; col <= grid.maxCols(); ++col)
            texts << grid.text(col, row);
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        return texts;
    }

    void setDeployment(const QString& userId, const QVariant& lastRun, const QString& version = QString(),
                       const QString& machine = QString(), const QString& computer = QString())
    {
        auto db = qv::Database::open(m_net->masterPath());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(
            db.value()
                .exec(QStringLiteral("UPDATE Users SET LastRunDate = ?, SystemVer = ?, MachineId = ?, "
                                     "ComputerName = ? WHERE User_Id = ?"),
                      {lastRun, version, machine, computer, userId})
                .ok());
    }

    // The user ids of a group file of NETDIR in table order; none when there is no such file.
    QStringList resultMembers(const QString& name)
    {
        auto group =
            qv::GroupFile::open(netDir() + name + QStringLiteral(".Grp"), qv::Database::Access::ReadOnly);
        QStringList ids;
        if (group)
            for (const qv::GroupMember& m : group.value().membersInTableOrder().value())
                ids << m.userId;
        return ids;
    }

    // A run that a database it cannot read stopped: it names the file and wrote neither the
    // result group "Passed" (which keeps Pat alone) nor the preview of the report.
    void expectStoppedNaming(const qv::Status& built, const pellaxis::CustomRun& run, const QString& file,
                             const QString& report)
    {
        ASSERT_FALSE(built.ok());
        EXPECT_TRUE(built.error().contains(file)) << built.error().toStdString();
        EXPECT_FALSE(run.resultGroupWritten);
        EXPECT_EQ(resultMembers(QStringLiteral("Passed")), QStringList{QStringLiteral("O'B2")})
            << "the old group stays";
        EXPECT_FALSE(QFileInfo::exists(qv::previewPath(netDir(), report)));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<qv::NetworkBuilder> m_net;
    qv::ReportGrid m_grid;
};
