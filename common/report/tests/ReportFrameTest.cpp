/*
 * Tests ReportFrame and its helpers, which write a report's head, frozen rows and columns and tail
 * into a ReportGrid, and save a preview when the report is named. The fixture owns a temporary
 * network directory with a Samples folder and a request with fixed values. build() goes through
 * reset, head, headings, data and tail inside one ReportGrid::Batch, so each test checks the
 * finished grid, the preview file or the status tail returns.
 */
#include "common/report/ReportFrame.h"

#include "common/report/GridExport.h"
#include "common/report/GridFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::CellKind;
using qv::ReportFrame;
using qv::ReportFrameRequest;
using qv::ReportGrid;

namespace {

// Colour that every head cell is given, with or without bold.
const QColor Navy(0, 0, 128);

class ReportFrameTest : public testing::Test
{
protected:
    // The Samples folder must exist for tail to write a preview into it.
    ReportFrameTest() { QDir().mkpath(m_dir.filePath(u"Samples"_s)); }

    QString netDir() const { return m_dir.path() + u"/"_s; }
    QString logoPath() const { return m_dir.filePath(u"Logo.Bmp"_s); }

    // Writes a logo picture file of the given size beside Logo.Bmp (part "", "-1" or "-2").
    QImage writeLogo(const QString& part, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(part == u"-2"_s ? Qt::red : Qt::darkGreen);
        EXPECT_TRUE(image.save(qv::logoPartPath(logoPath(), part), "BMP"));
        return image;
    }

    ReportFrameRequest request() const
    {
        // The user and company names carry spaces at both ends; the printed-by line shows them
        // trimmed.
        ReportFrameRequest r;
        r.columnCount = 11;
        r.defaultTitle = u"Log File Detail for 05-03-14 - Minute Report"_s;
        r.lastHeadRow = 8;
        r.frozenCols = 1;
        r.logoPath = logoPath();
        r.userName = u" Ann B. Smith "_s;
        r.company = u" Acme Ltd "_s;
        r.netDir = netDir();
        r.printDate = u"Friday, March 14, 2025"_s;
        return r;
    }

    // A small report built the way every builder does: reset, head, headings, data, tail.
    qv::Status build(ReportGrid& grid, const ReportFrameRequest& r) const
    {
        // The batch is held for the whole build, so the grid reports the build as one change.
        const ReportGrid::Batch generator(grid);
        qv::ResetReportViewer(grid, 1500, 23);
        ReportFrame frame(grid, r);
        const int title = frame.head();
        // With title row t, the two headings fill rows t+3 and t+4. The frozen rows are set to
        // t+5, one blank row follows, and data takes t+6 to t+8. tail is then called with t+10,
        // which becomes maxRows.
        int row = frame.firstHeadingRow();
        for (int h = 0; h < 2; ++h, ++row)
            grid.setText(2, row, u"Heading %1"_s.arg(h + 1));
        frame.request().frozenRows = row;
        ++row;
        for (int d = 0; d < 3; ++d, ++row)
            grid.setText(2, row, u"%1"_s.arg(d + 10));
        EXPECT_EQ(title, frame.titleRow());
        return frame.tail(row + 1);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ReportFrameTest, ResetGivesAnEmptyReadOnlySheet)
{
    ReportGrid grid;
    grid.setText(40, 2000, u"old report"_s);
    grid.setFrozenRows(7);
    grid.setBold({1, 1, 5, 5}, true);
    // The arguments are rows, then columns: 1500 rows and 20 columns.
    qv::ResetReportViewer(grid, 1500, 20);
    EXPECT_EQ(grid.maxRows(), 1500);
    EXPECT_EQ(grid.maxCols(), 20);
    EXPECT_EQ(grid.usedRows(), 0);
    EXPECT_EQ(grid.frozenRows(), 0);
    EXPECT_FALSE(grid.style(1, 1).bold);
    EXPECT_FALSE(grid.displayColHeaders());
    EXPECT_FALSE(grid.displayRowHeaders());
    EXPECT_FALSE(grid.gridLinesHoriz());
    EXPECT_FALSE(grid.gridLinesVert());
    EXPECT_TRUE(grid.allowOverflow());
    EXPECT_TRUE(grid.readOnly());
    // Every cell is reset to an edit length of 200.
    EXPECT_EQ(grid.editLength(3, 3), 200);
}

// Each case changes one thing in the head. Any logo part moves the title down to row 2, except
// when the "-1" picture takes its place in row 1. A subtitle replaces the printed-by line, and a
// blank company drops the " of" suffix.
TEST_F(ReportFrameTest, RowsOfEachFrameVariant)
{
    struct Case
    {
        const char* name;
        bool showLogo;
        QStringList logoParts;
        QString subTitle;
        QString company;
        int titleRow;
        QString secondLine;
    };
    const QString printed = u"Printed Friday, March 14, 2025.  User: Ann B. Smith"_s;
    const Case cases[] = {
        {"logo option off", false, {u""_s}, {}, u"Acme Ltd"_s, 1, printed + u" of Acme Ltd"_s},
        {"no logo path", true, {}, {}, u"Acme Ltd"_s, 1, printed + u" of Acme Ltd"_s},
        {"single logo", true, {u""_s}, {}, u"Acme Ltd"_s, 2, printed + u" of Acme Ltd"_s},
        {"two-part logo", true, {u""_s, u"-1"_s, u"-2"_s}, {}, u"Acme Ltd"_s, 1, printed + u" of Acme Ltd"_s},
        {"subtitle", false, {}, u"Third quarter"_s, u"Acme Ltd"_s, 1, u"Third quarter"_s},
        {"blank company", false, {}, {}, u"   "_s, 1, printed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir logos;
        ReportFrameRequest r = request();
        r.showLogo = c.showLogo;
        r.subTitle = c.subTitle;
        r.company = c.company;
        // An empty part list means no logo path at all, as opposed to a path to a file.
        r.logoPath = c.logoParts.isEmpty() ? QString() : logos.filePath(u"Logo.Bmp"_s);
        for (const QString& part : c.logoParts) {
            QImage image(30, 60, QImage::Format_RGB32);
            image.fill(Qt::blue);
            image.save(qv::logoPartPath(r.logoPath, part), "BMP");
        }
        ReportGrid grid;
        ASSERT_TRUE(build(grid, r));

        const int t = c.titleRow;
        if (c.logoParts.size() == 3) // the "-1" picture stands in place of the title
            EXPECT_EQ(grid.kind(1, 1), CellKind::Picture);
        else
            EXPECT_EQ(grid.text(1, t), r.defaultTitle);
        EXPECT_EQ(grid.text(1, t + 1), c.secondLine);
        EXPECT_EQ(grid.text(1, t + 2), QString());
        EXPECT_EQ(grid.text(2, t + 3), u"Heading 1"_s);
        EXPECT_EQ(grid.text(2, t + 4), u"Heading 2"_s);
        // These follow from build: frozen rows at t+5 and maxRows at t+10, for example 7 and 12
        // when the title is in row 2.
        EXPECT_EQ(grid.frozenRows(), t + 5);
        EXPECT_EQ(grid.maxRows(), t + 10);
        EXPECT_EQ(grid.maxCols(), 11);
        EXPECT_EQ(grid.colWidth(1), 10.0);
    }
}

TEST_F(ReportFrameTest, SingleLogoSitsInRowOneAndTheSheetGrowsToIt)
{
    // A 140x64 logo is placed in cell (1, 1). Column 1 is widened to 140 pixels in character units
    // and row 1 raised to 48, which moves the title into row 2.
    writeLogo(u""_s, 140, 64);
    ReportFrameRequest r = request();
    r.showLogo = true;
    ReportGrid grid;
    ASSERT_TRUE(build(grid, r));
    EXPECT_EQ(grid.kind(1, 1), CellKind::Picture);
    EXPECT_EQ(grid.picture(1, 1).size(), QSize(140, 64));
    EXPECT_EQ(grid.rowHeight(1), 48.0);
    EXPECT_DOUBLE_EQ(grid.colWidth(1), 140.0 / grid.charWidthPixels());
    EXPECT_TRUE(grid.allowOverflow());
    EXPECT_EQ(grid.text(1, 2), r.defaultTitle);

    // A small logo never shrinks row 1 or column 1.
    writeLogo(u""_s, 4, 4);
    ReportGrid small;
    ASSERT_TRUE(build(small, r));
    EXPECT_EQ(small.rowHeight(1), small.defaultRowHeight());
    EXPECT_EQ(small.colWidth(1), 10.0);
}

TEST_F(ReportFrameTest, TwoPartLogoIsPlacedAfterThePreview)
{
    writeLogo(u""_s, 50, 50);
    const QImage left = writeLogo(u"-1"_s, 80, 40);
    const QImage right = writeLogo(u"-2"_s, 120, 30);
    ReportFrameRequest r = request();
    r.showLogo = true;
    r.reportName = u"Weekly"_s;
    ReportGrid grid;
    ASSERT_TRUE(build(grid, r));

    // The "-1" picture goes into (1, 1) and "-2" into (2, 1); column 1 is never narrower than 10
    // characters.
    EXPECT_EQ(grid.picture(1, 1), left);
    EXPECT_EQ(grid.picture(2, 1), right);
    EXPECT_EQ(grid.rowHeight(1), 30.0); // set by the last picture, without comparing
    EXPECT_DOUBLE_EQ(grid.colWidth(2), 120.0 / grid.charWidthPixels());
    EXPECT_DOUBLE_EQ(grid.colWidth(1), std::max(10.0, 80.0 / grid.charWidthPixels()));

    // The preview holds the grid before the pictures were placed: the title in (1, 1), (2, 1)
    // empty, and the first heading in row 4.
    ReportGrid preview;
    ASSERT_TRUE(qv::loadGrid(preview, qv::previewPath(netDir(), u"Weekly"_s)));
    EXPECT_EQ(preview.text(1, 1), r.defaultTitle);
    EXPECT_EQ(preview.kind(2, 1), CellKind::Empty);
    EXPECT_EQ(preview.text(2, 4), u"Heading 1"_s);
}

TEST_F(ReportFrameTest, HeadBlockFrozenColumnsAndOneRepaint)
{
    ReportFrameRequest r = request();
    r.boldHeaders = true;
    r.title = u"My own title"_s;
    ReportGrid grid;
    QSignalSpy repaint(&grid, &ReportGrid::gridChanged);
    QSignalSpy cells(&grid, &ReportGrid::cellsChanged);
    ASSERT_TRUE(build(grid, r));

    EXPECT_EQ(grid.text(1, 1), u"My own title"_s);
    // The head block spans columns 1 to 11 and rows 1 to 8 (columnCount and lastHeadRow); row 9
    // and column 12 stay unstyled.
    for (const auto& [col, row] : {std::pair{1, 1}, {11, 1}, {2, 8}, {11, 8}}) {
        EXPECT_EQ(grid.style(col, row).foreground, Navy) << col << "," << row;
        EXPECT_TRUE(grid.style(col, row).bold) << col << "," << row;
    }
    EXPECT_FALSE(grid.style(2, 9).foreground.has_value());
    EXPECT_FALSE(grid.style(12, 1).bold);
    EXPECT_EQ(grid.frozenCols(), 1);
    EXPECT_FALSE(grid.batched());
    // Thanks to the batch the whole build sends one gridChanged and no cellsChanged.
    EXPECT_EQ(repaint.count(), 1);
    EXPECT_EQ(cells.count(), 0);

    // Without boldHeaders the head keeps its navy colour but loses bold.
    r.boldHeaders = false;
    ReportGrid plain;
    ASSERT_TRUE(build(plain, r));
    EXPECT_EQ(plain.style(1, 1).foreground, Navy);
    EXPECT_FALSE(plain.style(1, 1).bold);
}

TEST_F(ReportFrameTest, PrintedByLineWithALanguage)
{
    ReportFrameRequest r = request();
    r.language.code = u"DEU"_s;
    r.language.table = QStringList(200);
    r.language.table[65] = u"Gedruckt"_s;
    r.language.table[189] = u"Benutzer:"_s;
    r.language.table[158] = u"von"_s;
    r.printDate = u"Friday, 14 March 2025"_s;
    // Date names are translated by the request's function, and the fixed words come from the
    // language table.
    r.translateDateNames = [](const QString& text) {
        return QString(text).replace(u"Friday"_s, u"Freitag"_s).replace(u"March"_s, u"M\u00e4rz"_s);
    };
    // The company is appended after the translation, so its words stay as they are.
    r.company = u"March Friday GmbH"_s;
    EXPECT_EQ(qv::printedByLine(r),
              u"Gedruckt Freitag, 14 M\u00e4rz 2025 Benutzer: Ann B. Smith von March Friday GmbH"_s);
    // A blank company drops the "von" part, and an empty user name still leaves the user label
    // with its trailing space.
    r.company = u" "_s;
    r.userName.clear();
    EXPECT_EQ(qv::printedByLine(r), u"Gedruckt Freitag, 14 M\u00e4rz 2025 Benutzer: "_s);
}

TEST_F(ReportFrameTest, PreviewIsSavedOnlyForANamedReport)
{
    ReportGrid grid;
    ASSERT_TRUE(build(grid, request()));
    // Without a report name nothing, not even a hidden file, is written into Samples.
    EXPECT_EQ(QDir(m_dir.filePath(u"Samples"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{});

    ReportFrameRequest named = request();
    named.reportName = u"Weekly"_s;
    ASSERT_TRUE(build(grid, named));
    ReportGrid preview;
    ASSERT_TRUE(qv::loadGrid(preview, qv::previewPath(netDir(), u"Weekly"_s)));
    // The preview is compared through its comma-separated export, which must match the grid's byte
    // for byte.
    EXPECT_EQ(qv::exportGridBytes(preview, u','), qv::exportGridBytes(grid, u','));
}

TEST_F(ReportFrameTest, PreviewThatCannotBeWrittenIsReportedAndTheReportStays)
{
    // A plain file in place of the Samples folder makes the preview write fail.
    QDir(m_dir.filePath(u"Samples"_s)).removeRecursively();
    qv::test::writeBytes(m_dir.filePath(u"Samples"_s), "in the way");
    ReportFrameRequest r = request();
    r.reportName = u"Weekly"_s;
    ReportGrid grid;
    const qv::Status status = build(grid, r);
    ASSERT_FALSE(status);
    // The error must name the preview path, Samples/Weekly.Rep, and the batch must still be ended
    // with the report in the grid.
    EXPECT_TRUE(status.error().contains(m_dir.filePath(u"Samples/Weekly.Rep"_s)))
        << status.error().toStdString();
    EXPECT_EQ(grid.text(1, 1), r.defaultTitle);
    EXPECT_FALSE(grid.batched());
}

// A logo that is no picture, or a named pipe (never waited on), leaves the cell empty.
TEST_F(ReportFrameTest, LogoThatCannotBeLoadedLeavesAnEmptyCell)
{
    // Two ways a logo fails to load: bytes that are no picture, and a named pipe.
    const std::function<void()> plants[] = {
        [this] { qv::test::writeBytes(logoPath(), "not a picture"); },
        [this] { qv::test::makePipe(logoPath()); },
    };
    for (const auto& plant : plants) {
        QFile::remove(logoPath());
        plant();
        const qv::test::PipeDeadline deadline({logoPath()});
        ReportFrameRequest r = request();
        r.showLogo = true;
        ReportGrid grid;
        ASSERT_TRUE(build(grid, r));
        EXPECT_EQ(grid.kind(1, 1), CellKind::Empty);
        EXPECT_EQ(grid.text(1, 2), r.defaultTitle);
    }
}

// A logo of 20 million pixels is more than a preview may hold: the report on screen keeps it
// whole, the preview stores it scaled down to the budget, and the preview reads back.
TEST_F(ReportFrameTest, ALogoPastThePreviewBudgetIsScaledDownInThePreviewAndReadsBack)
{
    ReportFrameRequest r = request();
    r.showLogo = true;
    r.logoPath = m_dir.filePath(u"Logo.png"_s);
    // 5000x4000 is 20 million pixels; the grid keeps the picture at full size.
    QImage logo(5000, 4000, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(r.logoPath, "PNG"));
    r.reportName = u"Weekly"_s;
    ReportGrid grid;
    ASSERT_TRUE(build(grid, r));
    EXPECT_EQ(grid.picture(1, 1).size(), QSize(5000, 4000));

    ReportGrid preview;
    const qv::Status loaded = qv::loadGrid(preview, qv::previewPath(netDir(), u"Weekly"_s));
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    ASSERT_EQ(preview.kind(1, 1), CellKind::Picture);
    const QImage stored = preview.picture(1, 1);
    // The stored picture is scaled to within 1% below MaxReportPicturePixels, keeps the 5000:4000
    // = 1.25 shape and its colour, and leaves row 1 as high as on screen.
    const long long pixels = (long long)stored.width() * stored.height();
    EXPECT_LE(pixels, qv::MaxReportPicturePixels);
    EXPECT_GT(pixels, qv::MaxReportPicturePixels * 99 / 100);
    EXPECT_NEAR(double(stored.width()) / stored.height(), 1.25, 0.001);
    EXPECT_EQ(stored.pixelColor(stored.width() / 2, stored.height() / 2), QColor(Qt::darkGreen));
    EXPECT_EQ(preview.rowHeight(1), grid.rowHeight(1));
    EXPECT_EQ(qv::exportGridBytes(preview, u','), qv::exportGridBytes(grid, u','));
}
