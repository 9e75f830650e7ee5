#include "common/report/GridPrinter.h"

#include "DemoReport.h"
#include "common/tests/TempFolder.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPrinter>
#include <QProgressDialog>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::GridPrinter;
using qv::ReportGrid;

namespace {

// A paint engine that keeps what a printout draws: every text with its page, place, colour and
// weight, and every filled rectangle's colour.
class RecordingEngine : public QPaintEngine
{
public:
    struct Text
    {
        int page;
        QString text;
        QPointF at; // on the device
        QColor colour;
        bool bold;
    };

    RecordingEngine() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& changed) override
    {
        if (changed.state() & DirtyTransform)
            m_transform = changed.transform();
        if (changed.state() & DirtyPen)
            m_pen = changed.pen();
        if (changed.state() & DirtyBrush)
            m_brush = changed.brush();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++images; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        ++images;
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({page, item.text(), m_transform.map(p), m_pen.color(), item.font().bold()});
    }
    void drawRects(const QRectF*, int) override { fills.insert(m_brush.color().rgb()); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    QList<Text> texts;
    QSet<QRgb> fills;
    int images = 0;
    int page = 1;

private:
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

// A device the size of a letter page's printable area at 300 dots per inch, inside margins of one
// inch at the top and bottom and a quarter inch at the sides.
class RecordingDevice : public QPaintDevice
{
public:
    static constexpr int Dpi = 300;
    static constexpr int Width = int(8.0 * Dpi);
    static constexpr int Height = int(9.0 * Dpi);

    QPaintEngine* paintEngine() const override { return &engine; }
    bool newPage()
    {
        ++engine.page;
        return true;
    }

    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return Width;
        case PdmHeight:
            return Height;
        case PdmWidthMM:
            return int(Width * 25.4 / Dpi);
        case PdmHeightMM:
            return int(Height * 25.4 / Dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Dpi;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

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
    qv::test::fillDemoReport(grid, {.dataRows = 150});
    RecordingDevice device;
    qv::Status status;
    printOn(grid, device, status);
    ASSERT_TRUE(status.ok()) << status.error().toStdString();

    const GridPrinter::Plan plan =
        GridPrinter(grid).plan(QSizeF(device.width(), device.height()), device.Dpi);
    EXPECT_EQ(plan.scale, 1.0); // 11 columns fit the width
    ASSERT_GT(plan.pages.size(), 1);
    EXPECT_EQ(device.engine.page, plan.pages.size());
    for (const qv::GridBlock& page : plan.pages) {
        EXPECT_EQ(page.col, 1);
        EXPECT_EQ(page.col2, 11);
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
