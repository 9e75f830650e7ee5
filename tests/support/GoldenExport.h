#pragma once

// Header only: the report library is linked by the tests that use it, not by the support library.

#include "common/TextFile.h"
#include "common/report/GridExport.h"
#include "common/report/ReportGrid.h"

#include <QString>
#include <gtest/gtest.h>

namespace qv::test {

// The grid as exported with commas, one line a row.
inline QString exportedCsv(const qv::ReportGrid& grid)
{
    return qv::decodeWindows1252(qv::exportGridBytes(grid, QLatin1Char(',')));
}

// Compares the export with <goldenDir>/<name>.csv. With QV_UPDATE_GOLDEN set the file is written
// instead, and the test fails so that the new text is looked at.
inline void expectGoldenCsv(const qv::ReportGrid& grid, const QString& goldenDir, const QString& name)
{
    const QString path = goldenDir + QLatin1Char('/') + name + QStringLiteral(".csv");
    const QString actual = exportedCsv(grid);
    if (qEnvironmentVariableIsSet("QV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(qv::writeFileBytes(path, qv::encodeWindows1252(actual)).ok());
        FAIL() << "golden text written: " << path.toStdString();
    }
    const auto expected = qv::readFileBytes(path, qv::ListFileBound);
    ASSERT_TRUE(expected.ok()) << path.toStdString();
    EXPECT_EQ(actual.toStdString(), qv::decodeWindows1252(*expected).toStdString()) << name.toStdString();
}

} // namespace qv::test
