#pragma once

#include "common/Dates.h"
#include "common/LogFiles.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportGrid.h"
#include "logreports/LogReportRequest.h"
#include "tests/support/GoldenExport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellaxis::test {

// The reports' tests run in English on a fixed day, with a user folder of their own.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override { qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { qv::setDisplayLocale(QLocale()); }

    static QString subDir() { return QStringLiteral("QV000012.DIR"); }
    QString netDir() const { return m_dir.path() + QLatin1Char('/'); }
    QString userFolder() const { return m_dir.filePath(subDir()); }
    // The user's folder opened for reading, as the reports open it, and a log of it opened there.
    qv::UserFolderToRead folderToRead() const { return qv::userFolderToRead(netDir(), subDir()); }
    qv::OpenedLog openLog(const QString& name) const { return qv::openUserLog(folderToRead(), name); }

    LogReportRequest request() const
    {
        LogReportRequest r;
        r.dates = DateTexts::english();
        r.userName = QStringLiteral("Ann Q. Lee");
        r.company = QStringLiteral("Acme");
        r.subDir = subDir();
        r.userNumber = 12;
        r.netDir = netDir();
        r.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); };
        return r;
    }

    // The grid as exported with commas, one line a row.
    static QString exported(const qv::ReportGrid& grid) { return qv::test::exportedCsv(grid); }

    // Compares the export with tests/golden/<name>.csv. With QV_UPDATE_GOLDEN set the file is
    // written instead, and the test fails so that the new text is looked at.
    static void expectGolden(const qv::ReportGrid& grid, const QString& name)
    {
        qv::test::expectGoldenCsv(grid, QStringLiteral(LOGREPORTS_GOLDEN_DIR), name);
    }

    QTemporaryDir m_dir;
};

} // namespace pellaxis::test
