/*
 * Checks how a ReportGrid is written as separated text: exportGridBytes gives one CRLF-ended line
 * per row, exportField applies the quoting rule to a single text, and exportGrid writes a file and
 * returns a Status whose error names the path. exportRow builds a one-row grid so each case
 * compares exactly one line. The tests also cover number cells with a format, progress reporting,
 * and files that cannot be written.
 */
#include "common/report/GridExport.h"

#include "common/report/ReportGrid.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::ReportGrid;

namespace {

// A grid of one row holding the given texts.
QByteArray exportRow(const QStringList& cells, QChar separator)
{
    // The grid has one row and one column per given text, filled left to right from column 1.
    ReportGrid grid;
    grid.setMaxRows(1);
    grid.setMaxCols(int(cells.size()));
    for (int c = 0; c < cells.size(); ++c)
        grid.setText(c + 1, 1, cells[c]);
    return qv::exportGridBytes(grid, separator);
}

} // namespace

TEST(GridExportTest, LinesAreQuotedByTheFieldRule)
{
    struct Case
    {
        QStringList cells;
        QChar separator;
        QByteArray line;
    };
    // These cases pin down the rule: "12", "+5", ".5" and "1e3" stay bare while "-3", "+0", "0.0",
    // "12:30" and empty texts are quoted. Grouped numbers such as "1,234" stay bare only with a
    // tab separator, and badly grouped ones like "1,23" are always quoted. Quotes inside a field
    // are doubled, and a field holding a line break or a tab is quoted. Text is written in a
    // one-byte code page where é is 0xE9 and € is 0x80; ł, which that page lacks, becomes '?'.
    const Case cases[] = {
        {{u"12"_s, u"0"_s, u""_s, u"-3"_s, u"Total"_s}, u',', "12,0,\"\",\"-3\",\"Total\"\r\n"},
        {{u"9 Minute"_s}, u',', "\"9 Minute\"\r\n"},
        {{u"12:30"_s, u"12%"_s, u"0.0"_s, u"+0"_s}, u',', "\"12:30\",\"12%\",\"0.0\",\"+0\"\r\n"},
        {{u"1,234"_s}, u',', "\"1,234\"\r\n"},
        {{u"1,234"_s, u"1,234,567.5"_s}, u'\t', "1,234\t1,234,567.5\r\n"},
        {{u"1,23"_s, u"1234,567"_s, u",5"_s}, u'\t', "\"1,23\"\t\"1234,567\"\t\",5\"\r\n"},
        {{u" 12 "_s, u"+5"_s, u"1e3"_s, u".5"_s, u"2.5E-3"_s}, u',', " 12 ,+5,1e3,.5,2.5E-3\r\n"},
        {{u"say \"hi\""_s}, u',', "\"say \"\"hi\"\"\"\r\n"},
        {{u"first\r\nsecond"_s, u"x"_s}, u'\t', "\"first\r\nsecond\"\t\"x\"\r\n"},
        {{u"a\tb"_s}, u'\t', "\"a\tb\"\r\n"},
        {{u"a\tb"_s}, u',', "\"a\tb\"\r\n"},
        {{u"caf\u00e9"_s, u"\u20ac5"_s, u"\u0142"_s},
         u',',
         "\"caf\xe9\",\"\x80"
         "5\",\"?\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportRow(c.cells, c.separator), c.line) << c.cells.join(u'|').toStdString();
}

TEST(GridExportTest, FieldRuleAsText)
{
    // exportField returns the field as a QString before any byte encoding; the empty text comes
    // back as two quote marks.
    EXPECT_EQ(qv::exportField(u"say \"hi\"", u','), u"\"say \"\"hi\"\"\""_s);
    EXPECT_EQ(qv::exportField(u"12", u','), u"12"_s);
    EXPECT_EQ(qv::exportField(u"", u','), u"\"\""_s);
}

TEST(GridExportTest, WholeSheetWithEmptyRowsAndNumberCells)
{
    ReportGrid grid;
    grid.setMaxRows(3);
    grid.setMaxCols(3);
    grid.setText(1, 1, u"Name"_s);
    // Columns 2 and 3 of all three rows show two decimals with grouping, so 1234.5 is written as
    // "1,234.50".
    grid.setNumberFormat({2, 1, 3, 3}, 2, true);
    grid.setNumber(2, 1, 1234.5);
    grid.setNumber(3, 1, -2);
    grid.setNumber(2, 3, 7);
    // Number cells follow the same rule as text on their formatted form: "1,234.50" is quoted
    // under a comma separator but bare under a tab, "-2.00" is always quoted and "7.00" never. Row
    // 2 has no cells set, yet it still gives one empty field per column.
    EXPECT_EQ(qv::exportGridBytes(grid, u','), "\"Name\",\"1,234.50\",\"-2.00\"\r\n"
                                               "\"\",\"\",\"\"\r\n"
                                               "\"\",7.00,\"\"\r\n");
    EXPECT_EQ(qv::exportGridBytes(grid, u'\t'), "\"Name\"\t1,234.50\t\"-2.00\"\r\n"
                                                "\"\"\t\"\"\t\"\"\r\n"
                                                "\"\"\t7.00\t\"\"\r\n");
}

TEST(GridExportTest, ProgressMovesEveryFifthRow)
{
    ReportGrid grid;
    grid.setMaxCols(1);
    std::vector<double> seen;
    grid.setMaxRows(7);
    qv::exportGridBytes(grid, u',', [&](double p) { seen.push_back(p); });
    // Progress comes as a percentage after every fifth row: 7 rows give one call at 5 × 100 / 7 ≈
    // 71.43, and 10 rows give calls at 50 and 100.
    EXPECT_EQ(seen, (std::vector<double>{500.0 / 7}));
    seen.clear();
    grid.setMaxRows(10);
    qv::exportGridBytes(grid, u',', [&](double p) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<double>{50.0, 100.0}));
}

TEST(GridExportTest, WritesTheFileWholeOrReportsItsName)
{
    QTemporaryDir dir;
    ReportGrid grid;
    grid.setMaxRows(2);
    grid.setMaxCols(2);
    grid.setText(1, 1, u"12"_s);

    const QString good = dir.filePath(u"report.CSV"_s);
    ASSERT_TRUE(qv::exportGrid(grid, good, u','));
    EXPECT_EQ(qv::test::readBytes(good), "12,\"\"\r\n\"\",\"\"\r\n");

    // A folder in the way of the file: an error naming it, and nothing written.
    const QString blocked = dir.filePath(u"blocked.csv"_s);
    QDir().mkpath(blocked + u"/inside"_s);
    const qv::Status failed = qv::exportGrid(grid, blocked, u',');
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().contains(blocked)) << failed.error().toStdString();
    // Only report.CSV may remain in the folder, so the failed export must not leave a partial or
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"report.CSV"_s});

    // A missing folder: an error naming the file.
    const QString missing = dir.filePath(u"nofolder/report.csv"_s);
    // Here the folder is missing, and the error must still name the file.
    const qv::Status noFolder = qv::exportGrid(grid, missing, u',');
    ASSERT_FALSE(noFolder);
    EXPECT_TRUE(noFolder.error().contains(u"report.csv"_s)) << noFolder.error().toStdString();
}
