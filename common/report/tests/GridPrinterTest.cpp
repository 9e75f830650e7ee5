#include "common/report/GridPrinter.h"

#include "DemoReport.h"
#include "RecordingDevice.h"
#include "common/files/FileReplacement.h"
#include "common/report/GridPaint.h"
#include "common/report/GridView.h"
#include "common/tests/TempFolder.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMap>
#include <QPaintEngine>
#include <QPrinter>
#include <QProgressDialog>
#include <QSet>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using qv::GridPrinter;
using qv::ReportGrid;
using qv::test::RecordingDevice;
using qv::test::RecordingEngine;

namespace {

struct Printout
{
    qv::Status status;
    GridPrinter::Plan plan;
    RecordingEngine engine;
};

void printOn(const ReportGrid& grid, RecordingDevice& device, qv::Status& status,
             const qv::PrintProgress& progress = {})
{
    status = GridPrinter(grid).paint(
        device, [&device] { return device.newPage(); }, progress);
}

// Every text of a cell of the grid that the printout must show.
QStringList cellTexts(const ReportGrid& grid)
{
    QStringList texts;
    for (int row = 1; row <= grid.maxRows(); ++row) {
        for (int col = 1; col <= grid.maxCols(); ++col) {
            if (!grid.text(col, row).isEmpty())
                texts << grid.text(col, row);
        }
    }
    return texts;
}

QSet<QString> printedTexts(const RecordingEngine& engine)
{
    QSet<QString> texts;
    for (const RecordingEngine::Text& text : engine.texts)
        texts.insert(text.text);
    return texts;
}

} // namespace

TEST(GridPrinter, TheDemoReportPrintsEveryCellOnPagesDownInItsColours)
{
    ReportGrid grid;
    qv::test::fillDemoReport(grid, {.dataRows = 150, .cols = 7});
    RecordingDevice device;
    qv::Status status;
    printOn(grid, device, status);
    ASSERT_TRUE(status.ok()) << status.error().toStdString();

    const GridPrinter::Plan plan =
        GridPrinter(grid).plan(QSizeF(device.width(), device.height()), device.Dpi);
    EXPECT_EQ(plan.scale, 1.0); // 7 columns fit the width
    ASSERT_GT(plan.pages.size(), 1);
    EXPECT_EQ(device.engine.page, plan.pages.size());
    for (const qv::GridBlock& page : plan.pages) {
        EXPECT_EQ(page.col, 1);
        EXPECT_EQ(page.col2, 7);
    }
    EXPECT_EQ(plan.pages.back().row2, grid.maxRows());

    const QSet<QString> printed = printedTexts(device.engine);
    for (const QString& text : cellTexts(grid))
        EXPECT_TRUE(printed.contains(text)) << text.toStdString();

    for (const RecordingEngine::Text& text : device.engine.texts) {
        // Inside the printable area, that is between the margins.
        EXPECT_GE(text.at.y(), 0);
        EXPECT_LE(text.at.y(), device.Height);
        if (text.text == qv::test::DemoTitle || text.text.startsWith(u"H1."_s)) {
            EXPECT_EQ(text.colour, QColor(0, 0, 128)) << text.text.toStdString();
            EXPECT_TRUE(text.bold);
            EXPECT_EQ(text.page, 1); // the head block is not repeated on later pages
        }
        if (text.text.contains(u"AM"_s)) {
            EXPECT_EQ(text.colour, QColor(Qt::black));
        }
    }
    EXPECT_TRUE(device.engine.fills.contains(qRgb(255, 128, 128)));

    // The title is drawn into the empty cells it runs over, not cut at column 1.
    const auto titleDraws = std::count_if(device.engine.texts.cbegin(), device.engine.texts.cend(),
                                          [](const auto& t) { return t.text == qv::test::DemoTitle; });
    EXPECT_GT(titleDraws, 1);
}

TEST(GridPrinter, WideReportsShrinkToThePageWidthThenRunAcross)
{
    struct Case
    {
        int cols;
        bool oneBand; // all columns on one page width
    };
    for (const Case c : {Case{13, true}, Case{40, false}}) {
        SCOPED_TRACE(c.cols);
        ReportGrid grid;
        qv::test::fillDemoReport(grid, {.dataRows = 20, .cols = c.cols});
        RecordingDevice device;
        qv::Status status;
        printOn(grid, device, status);
        ASSERT_TRUE(status.ok());
        const GridPrinter::Plan plan =
            GridPrinter(grid).plan(QSizeF(device.width(), device.height()), device.Dpi);
        EXPECT_LT(plan.scale, 1.0);
        EXPECT_GE(plan.scale, GridPrinter::MinimumScale);
        QSet<int> bands;
        for (const qv::GridBlock& page : plan.pages)
            bands.insert(page.col);
        EXPECT_EQ(bands.size() == 1, c.oneBand);
        EXPECT_EQ(plan.pages.back().col2, c.cols);

        const QSet<QString> printed = printedTexts(device.engine);
        for (const QString& text : cellTexts(grid))
            EXPECT_TRUE(printed.contains(text)) << text.toStdString();
        // The frozen first column prints once: its captions are not repeated on the pages across.
        const auto captions = std::count_if(device.engine.texts.cbegin(), device.engine.texts.cend(),
                                            [](const auto& t) { return t.text == u"  8:05 AM"_s; });
        EXPECT_EQ(captions, 1);
        EXPECT_EQ(grid.frozenCols(), 1); // the grid is not changed
    }
}

TEST(GridPrinter, PrintsAPictureAndCancelsWhenAsked)
{
    ReportGrid grid;
    qv::test::fillDemoReport(grid, {.dataRows = 300, .logo = true});
    RecordingDevice device;
    qv::Status status;
    printOn(grid, device, status);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(device.engine.images, 1);

    RecordingDevice cancelled;
    int asked = 0;
    printOn(grid, cancelled, status, [&](int page, int) {
        ++asked;
        return page < 2;
    });
    EXPECT_EQ(status.error(), qv::PrintCancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(cancelled.engine.page, 1);
}

TEST(GridPrinter, PrintsToAPdfFileWithTheCallersSettings)
{
    TempFolder dir;
    const qv::PrintOptions options{u"Morlaine Analyzer Print Job..."_s, u"Click Cancel to Abort"_s};
    for (const int cols : {11, 40}) {
        SCOPED_TRACE(cols);
        ReportGrid grid;
        qv::test::fillDemoReport(grid, {.dataRows = 100, .cols = cols});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString name = u"report%1.pdf"_s.arg(cols);
        printer.setOutputFileName(dir.path(name));
        const QMarginsF sides = printer.pageLayout().margins(QPageLayout::Point);
        const qv::Status status = qv::printGrid(grid, printer, options);
        ASSERT_TRUE(status.ok()) << status.error().toStdString();

        const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
        EXPECT_EQ(margins.top(), 72.0);
        EXPECT_EQ(margins.bottom(), 72.0);
        EXPECT_EQ(margins.left(), sides.left());
        EXPECT_EQ(printer.docName(), options.jobName);
        EXPECT_EQ(printer.colorMode(), QPrinter::Color);
        const QByteArray pdf = dir.read(name);
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        const auto pages =
            GridPrinter(grid).plan(QSizeF(printer.width(), printer.height()), printer.resolution());
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "),
                  pages.pages.size());
    }

    // Colour off, other margins.
    ReportGrid grid;
    qv::test::fillDemoReport(grid);
    QPrinter grey(QPrinter::HighResolution);
    grey.setOutputFormat(QPrinter::PdfFormat);
    grey.setOutputFileName(dir.path(u"grey.pdf"_s));
    ASSERT_TRUE(GridPrinter(grid).print(grey, {u"Dalvento Log File"_s, {}, 36, 18, false}).ok());
    EXPECT_EQ(grey.colorMode(), QPrinter::GrayScale);
    EXPECT_EQ(grey.pageLayout().margins(QPageLayout::Point).top(), 36.0);
    EXPECT_EQ(grey.pageLayout().margins(QPageLayout::Point).bottom(), 18.0);

    // A file that cannot be created: the device cannot be painted on.
    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.path(u"missing/folder/report.pdf"_s));
    EXPECT_FALSE(GridPrinter(grid).print(nowhere, options).ok());
}

TEST(GridPrinter, CancelInTheProgressWindowStopsTheJob)
{
    TempFolder dir;
    ReportGrid grid;
    qv::test::fillDemoReport(grid, {.dataRows = 400});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path(u"cancelled.pdf"_s));
    const qv::PrintOptions options{u"Dalvento Log File"_s, u"Click Cancel to Abort"_s};
    qv::PrintProgressWindow window(printer, options, nullptr);
    const qv::PrintProgress shown = window.progress();
    QString label;
    // The user presses Cancel while page 2 is being printed.
    const qv::Status status = GridPrinter(grid).print(printer, options, [&](int page, int pages) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(top); dialog && page == 2) {
                label = dialog->labelText();
                dialog->cancel();
            }
        }
        return shown(page, pages);
    });
    EXPECT_EQ(status.error(), qv::PrintCancelled);
    EXPECT_EQ(label, options.abortText);
    EXPECT_FALSE(QFileInfo::exists(dir.path(u"cancelled.pdf"_s)));
}

// A report whose navy head block the viewer sets over its 23 columns while the report itself has
// 4: the colour alone prints nothing, so the printout is one page wide at full size. A report that
// fills 40 columns still runs across pages.
TEST(GridPrinter, ThePrintoutEndsAtTheLastColumnThatShowsSomething)
{
    struct Case
    {
        const char* name;
        int cols;        // columns the report fills
        int frame;       // columns the head block's colour covers
        bool fillBeyond; // a fill in column 20 of a data row
        int lastCol;
        bool onePage;
    };
    const Case cases[] = {
        // The title in column 1 runs on over the empty cells up to column 6.
        {"4 columns in a 23-column frame", 4, 23, false, 6, true},
        {"a fill reaches column 20", 4, 23, true, 20, false},
        {"40 columns", 40, 40, false, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportGrid grid;
        qv::test::fillDemoReport(grid, {.dataRows = 20, .cols = c.cols});
        grid.setMaxCols(std::max(c.cols, c.frame));
        grid.setForeground({1, 1, c.frame, 8}, QColor(0, 0, 128));
        grid.setBold({1, 1, c.frame, 8}, true);
        grid.setForeground({1, 20, c.frame, 28}, QColor(0, 0, 128)); // down to the last row
        grid.setBold({1, 40, c.frame, 60}, true);                     // past the last row in use
        if (c.fillBeyond)
            grid.setBackground(qv::GridBlock::cell(20, 12), QColor(255, 255, 0));
        RecordingDevice device;
        const GridPrinter::Plan plan =
            GridPrinter(grid).plan(QSizeF(device.width(), device.height()), device.Dpi);
        ASSERT_FALSE(plan.pages.isEmpty());
        EXPECT_EQ(plan.pages.back().col2, c.lastCol);
        EXPECT_EQ(plan.pages.back().row2, 28);
        EXPECT_EQ(plan.pages.size() == 1, c.onePage);
        if (c.onePage)
            EXPECT_EQ(plan.scale, 1.0);
        else
            EXPECT_LT(plan.scale, 1.0);
    }
}

namespace {

// A row of cells in narrow columns where a wide number or text meets its neighbours.
struct WideCase
{
    const char* name;
    int col;          // the cell under test
    QString neighbour; // text put in the cell left of it ("" for none)
    bool number;
    double value;
    qv::HAlign align;
    QString shown;  // what is painted: the whole text, or "#" for a row of them
    int first, last; // the columns the painted text lies in
};

const QList<WideCase>& wideCases()
{
    static const QList<WideCase> cases = {
        {"a wide total runs into the empty cell on its left", 3, {}, true, 2357246.0, qv::HAlign::General,
         u"2,357,246.00"_s, 2, 3},
        {"with no room, the cell shows # and never part of it", 3, u"x"_s, true, 2357246.0,
         qv::HAlign::General, u"#"_s, 3, 3},
        {"in the first column", 1, {}, true, 10741919.69, qv::HAlign::General, u"#"_s, 1, 1},
        {"a text running on claims the cell first", 3, u"A caption running on"_s, true, 2357246.0,
         qv::HAlign::General, u"#"_s, 3, 3},
        {"a number that fits stays in its cell", 3, {}, true, 12.5, qv::HAlign::General, u"12.50"_s, 3, 3},
        {"right-aligned text keeps its first characters", 1, {}, false, 0, qv::HAlign::Right,
         u"Miscellaneous"_s, 1, 1},
    };
    return cases;
}

void fillWideRow(ReportGrid& grid, int row, const WideCase& c)
{
    for (int col = 1; col <= 4; ++col)
        grid.setColWidth(col, 6);
    if (!c.neighbour.isEmpty())
        grid.setText(c.col - 1 - (c.neighbour.size() > 2 ? 1 : 0), row, c.neighbour);
    if (c.number) {
        grid.setNumber(c.col, row, c.value);
        grid.setNumberFormat(qv::GridBlock::cell(c.col, row), 2, true);
    } else {
        grid.setText(c.col, row, c.shown);
    }
    grid.setAlignment(qv::GridBlock::cell(c.col, row), c.align);
}

// The painted text of the case's cell lies whole inside its columns (left edges of columns at
// lefts), and is the whole text or a row of "#".
void checkWidePaint(const RecordingEngine& engine, const WideCase& c, const std::vector<double>& lefts,
                    QPaintDevice* device)
{
    const auto painted = std::find_if(engine.texts.cbegin(), engine.texts.cend(), [&](const auto& t) {
        return c.shown == u"#"_s ? t.text.startsWith(u'#') : t.text == c.shown;
    });
    ASSERT_NE(painted, engine.texts.cend());
    if (c.shown == u"#"_s) {
        EXPECT_EQ(painted->text.count(u'#'), painted->text.size());
    }
    for (const auto& t : engine.texts)
        EXPECT_FALSE(!t.text.isEmpty() && t.text[0].isDigit() && t.text != c.shown) << t.text.toStdString();
    EXPECT_GE(painted->at.x(), lefts[std::size_t(c.first - 1)] - 0.5);
    if (!c.number) { // cut at its end: it starts at the column's left edge, inside the padding
        EXPECT_LE(painted->at.x(), lefts[std::size_t(c.first - 1)] + 3 * device->logicalDpiX() / 96.0);
        return;
    }
    const double width = QFontMetricsF(painted->font, device).horizontalAdvance(painted->text);
    EXPECT_LE(painted->at.x() + width, lefts[std::size_t(c.last)] + 0.5);
}

} // namespace

// A number wider than its column is painted whole or as "#", never with its leading digits cut;
// a text cut short keeps its beginning. On paper and on screen alike.
TEST(GridPrinter, ANumberNeverLosesDigits)
{
    for (const WideCase& c : wideCases()) {
        SCOPED_TRACE(c.name);
        ReportGrid grid;
        grid.setAllowOverflow(true);
        grid.setGridLines(false, false);
        grid.setMaxCols(4);
        grid.setMaxRows(1);
        fillWideRow(grid, 1, c);

        RecordingDevice paper;
        qv::Status status;
        printOn(grid, paper, status);
        ASSERT_TRUE(status.ok());
        std::vector<double> lefts{0};
        for (int col = 1; col <= 4; ++col)
            lefts.push_back(lefts.back() + grid.colWidthPixels(col) * paper.Dpi / 96.0);
        checkWidePaint(paper.engine, c, lefts, &paper);

        qv::GridView view;
        view.setGrid(&grid);
        view.resize(400, 100);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        RecordingDevice screen(view.logicalDpiX());
        view.viewport()->render(&screen);
        std::vector<double> viewLefts;
        for (int col = 0; col <= 4; ++col)
            viewLefts.push_back(col < 4 ? view.columnViewportPosition(col)
                                        : view.columnViewportPosition(3) + view.columnWidth(3));
        checkWidePaint(screen.engine, c, viewLefts, &screen);
    }
}

// Printing into a PDF file names the file in every error, and leaves an existing file as it was
// when the new one cannot be written whole or the job is cancelled.
TEST(GridPrinter, APdfThatCannotBeWrittenLeavesTheOldFileAndNamesTheNewOne)
{
    TempFolder dir;
    ReportGrid grid;
    qv::test::fillDemoReport(grid, {.dataRows = 400, .logo = true});
    const qv::PrintOptions options{u"Morlaine Analyzer Print Job..."_s, u"Click Cancel to Abort"_s};
    const auto pdfPrinter = [](const QString& path) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };

    // A missing folder.
    const QString missing = dir.path(u"missing/folder/report.pdf"_s);
    qv::Status status = GridPrinter(grid).print(*pdfPrinter(missing), options);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(missing)) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains(u"does not exist"_s)) << status.error().toStdString();

    // A full disk: the process may write no more than a few kilobytes per file.
    const QString old = dir.path(u"report.pdf"_s);
    const QByteArray oldBytes = "%PDF-1.4 the report printed yesterday\n%%EOF\n";
    dir.write(u"report.pdf"_s, oldBytes);
    {
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{16 * 1024, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        status = GridPrinter(grid).print(*pdfPrinter(old), options);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), u"Cannot write %1: File too large"_s.arg(old));
    EXPECT_EQ(dir.read(u"report.pdf"_s), oldBytes);
    EXPECT_EQ(QDir(dir.root()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.pdf"_s});

    // A full disk met while the pages are written, or only when the file is synced (as a network
    // folder reports it): the file and the system's reason; no page is started after a write failed.
    ReportGrid longer;
    qv::test::fillDemoReport(longer, {.dataRows = 3000});
    for (const qv::WriteStep step : {qv::WriteStep::Write, qv::WriteStep::Sync}) {
        SCOPED_TRACE(int(step));
        int lastPage = 0;
        int pageCount = 0;
        {
            const qv::test::WriteFault full(step, ENOSPC, u"report.pdf"_s);
            status = GridPrinter(longer).print(*pdfPrinter(old), options, [&](int page, int pages) {
                lastPage = page;
                pageCount = pages;
                return true;
            });
        }
        EXPECT_EQ(status.error(), u"Cannot write %1: No space left on device"_s.arg(old));
        ASSERT_GT(pageCount, 2);
        if (step == qv::WriteStep::Write) {
            EXPECT_LT(lastPage, pageCount);
        } else {
            EXPECT_EQ(lastPage, pageCount);
        }
        EXPECT_EQ(dir.read(u"report.pdf"_s), oldBytes);
        EXPECT_EQ(QDir(dir.root()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.pdf"_s});
    }

    // Cancel removes only the new file.
    int asked = 0;
    status = GridPrinter(grid).print(*pdfPrinter(old), options, [&](int, int) { return ++asked < 2; });
    EXPECT_EQ(status.error(), qv::PrintCancelled);
    EXPECT_EQ(dir.read(u"report.pdf"_s), oldBytes);
    EXPECT_EQ(QDir(dir.root()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.pdf"_s});

    // A job written whole replaces the old file.
    ASSERT_TRUE(GridPrinter(grid).print(*pdfPrinter(old), options).ok());
    EXPECT_TRUE(dir.read(u"report.pdf"_s).startsWith("%PDF"));
    EXPECT_NE(dir.read(u"report.pdf"_s), oldBytes);
    EXPECT_EQ(QDir(dir.root()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.pdf"_s});
}

TEST(GridPrinter, TheProposedPdfIsNamedAfterTheAnalysisInTheLastFolderUsed)
{
    TempFolder dir;
    EXPECT_EQ(QFileInfo(qv::proposedPdfPath(u"Weekly"_s, dir.path(QString()))).fileName(), u"Weekly.pdf"_s);
    EXPECT_EQ(QFileInfo(qv::proposedPdfPath(QString(), dir.path(QString()))).fileName(), u"Report.pdf"_s);
    EXPECT_EQ(QFileInfo(qv::proposedPdfPath(u"Print Job..."_s, dir.path(QString()))).fileName(),
              u"Print Job.pdf"_s);
    // After a PDF printed into a folder, the next proposal lies there.
    QDir().mkpath(dir.path(u"chosen"_s));
    ReportGrid grid;
    qv::test::fillDemoReport(grid, {.dataRows = 5});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path(u"chosen/first.pdf"_s));
    ASSERT_TRUE(GridPrinter(grid).print(printer, {u"Job"_s, {}}).ok());
    EXPECT_EQ(QFileInfo(qv::proposedPdfPath(u"Weekly"_s, dir.path(QString()))).absoluteFilePath(),
              QFileInfo(dir.path(u"chosen/Weekly.pdf"_s)).absoluteFilePath());
}

// On paper a text that runs on to the report's last column and still does not fit (a log passed
// over, with why and two paths) is wrapped onto further lines within the columns it runs over, at
// its blanks or inside a path wider than they are, and its row prints as tall as its lines: every
// word reaches the page, and the rows below move down. A text cut by a neighbour's content, or in a
// grid that lets nothing run on, keeps to one line as on screen.
TEST(GridPrinter, ATextRunningPastTheLastColumnIsWrappedNotCut)
{
    const QString reason =
        u"/home/site/quorvane/network/000/QV000001.DIR/20261209.QVL is a link to "
        u"/home/site/quorvane/network/000/QV000002.DIR/20261207.QVL; a user's logs are read only as files "
        u"of the user's own folder"_s;
    struct Case
    {
        const char* name;
        bool overflow;
        QString neighbour; // put in column 8 of the row
        bool wrapped;
    };
    const Case cases[] = {
        {"runs on to the last column", true, QString(), true},
        {"stopped by a neighbour", true, u"x"_s, false},
        {"a grid that lets nothing run on", false, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The all-users report's shape: 11 columns of 2, 16 and 9 characters.
        ReportGrid grid;
        grid.setMaxCols(11);
        grid.setMaxRows(6);
        grid.setAllowOverflow(c.overflow);
        grid.setColWidth(1, 2);
        grid.setColWidth(2, 16);
        for (int col = 3; col <= 11; ++col)
            grid.setColWidth(col, 9);
        grid.setText(2, 4, u"26-12-09, Wednesday,"_s);
        grid.setText(3, 4, u"Cannot read"_s);
        grid.setText(4, 4, reason);
        if (!c.neighbour.isEmpty())
            grid.setText(8, 4, c.neighbour);
        grid.setText(2, 5, u"26-12-10, Thursday,"_s);

        RecordingDevice device;
        qv::Status status;
        printOn(grid, device, status);
        ASSERT_TRUE(status.ok()) << status.error().toStdString();
        const GridPrinter::Plan plan = GridPrinter(grid).plan(QSizeF(device.width(), device.height()), device.Dpi);
        ASSERT_EQ(plan.pages.size(), 1);

        // The reason's lines by their place down the page (each cell of its span paints its part).
        QMap<double, QString> reasonLines;
        double nextRow = 0;
        const QStringList labels = {u"26-12-09, Wednesday,"_s, u"Cannot read"_s, u"x"_s};
        for (const auto& text : device.engine.texts) {
            if (text.text == u"26-12-10, Thursday,"_s)
                nextRow = text.at.y();
            else if (!labels.contains(text.text))
                reasonLines.insert(text.at.y(), text.text);
        }
        const QStringList lines = reasonLines.values();
        if (c.wrapped) {
            ASSERT_GT(lines.size(), 1) << lines.join(u" | "_s).toStdString();
            EXPECT_LE(lines.size(), qv::GridPainter::MaxWrappedLines);
            EXPECT_EQ(lines.join(QString()).remove(u' '), QString(reason).remove(u' '));
            EXPECT_EQ(plan.rowLines.value(4), lines.size());
            // The next day prints below the reason's last line.
            EXPECT_LT(reasonLines.lastKey(), nextRow);
        } else {
            EXPECT_EQ(lines.size(), 1) << lines.join(u" | "_s).toStdString();
            EXPECT_TRUE(plan.rowLines.isEmpty());
        }
    }
}
