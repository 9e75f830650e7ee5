/*
 * Checks how a ReportGraph is turned into a Qt chart: GraphView builds a QChart from the graph,
 * and the tests read it back through view.chart() or makeGraphChart to check its series, axes,
 * legend and grid lines. fillGroups builds the three-set, four-point graph most tests share, and
 * shown gives the view a fixed size and grabs it once it is exposed. Changes to the graph reach
 * the view only after the event loop turns. printGraph writes the same graph to a PDF printer and
 * reports failure through its status.
 */
#include "common/report/GraphView.h"

#include "Screenshots.h"
#include "common/report/GraphChart.h"
#include "common/report/GraphPrinter.h"
#include "common/report/ReportGraph.h"
#include "common/tests/TempFolder.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPrinter>
#include <QScatterSeries>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::GraphView;
using qv::ReportGraph;

namespace {

// The group graph: one set per group, one point per report column.
void fillGroups(ReportGraph& graph, int type)
{
    graph.setTitle(u"Analysis Graph"_s);
    graph.setBottomTitle(u"Acme Corp"_s);
    graph.setType(type);
    // The style asks for horizontal grid lines, which the first test expects on the vertical axis
    // (its lines run across) and not on the category axis.
    graph.setStyle({ReportGraph::HorizontalGridLines, true, true, 1});
    const QStringList columns = {u"Key Minutes"_s, u"Mouse Minutes"_s, u"Breaks Taken"_s,
                                 u"Breaks Skipped"_s};
    for (int point = 1; point <= columns.size(); ++point)
        graph.setPointLabel(point, columns[point - 1]);
    graph.setLegend(1, u"Accounts"_s);
    graph.setLegend(2, u"Sales"_s);
    graph.setLegend(3, u"Support"_s);
    // Each value is 40 per set plus 25 per point, lowered by 60 at point 3: set 1 gives 65, 90,
    // 55, 115 and set 3 gives 145, 170, 135, 220.
    for (int set = 1; set <= 3; ++set) {
        for (int point = 1; point <= columns.size(); ++point)
            graph.setValue(set, point, 40.0 * set + 25.0 * point - (point == 3 ? 60 : 0));
    }
    // Set 3 keeps values at points 1 to 3 only, which the line case checks as three points in its
    // third series.
    graph.clearValue(3, 4); // a column the summary row did not show
}

// The image is grabbed only after the window is exposed, so it holds the drawn chart. EXPECT is
// used rather than ASSERT because an ASSERT cannot return from a function that returns a QImage.
QImage shown(GraphView& view)
{
    view.resize(640, 420);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    return view.grab().toImage();
}

} // namespace

TEST(GraphView, DrawsTheGraphsTypesAndStyle)
{
    struct Case
    {
        const char* name;
        int type;
        int series;              // series drawn
        const QMetaObject* kind; // of the first one
    };
    // Bar and labelled graphs come out as one series and the line graph as one series per set. The
    // unknown type 42 is expected to be drawn as bars.
    const Case cases[] = {
        {"graph-bar", ReportGraph::Bar, 1, &QBarSeries::staticMetaObject},
        {"graph-line", ReportGraph::Line, 3, &QLineSeries::staticMetaObject},
        {"graph-labelled", ReportGraph::LabelledSeries, 1, &QScatterSeries::staticMetaObject},
        {"graph-unknown-type", 42, 1, &QBarSeries::staticMetaObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportGraph graph;
        fillGroups(graph, c.type);
        GraphView view;
        view.setGraph(&graph);
        const QImage image = shown(view);
        qv::test::saveScreenshot(image, QString::fromLatin1(c.name));

        QChart* chart = view.chart();
        EXPECT_EQ(chart->title(), u"Analysis Graph"_s);
        ASSERT_EQ(chart->series().size(), c.series);
        EXPECT_EQ(chart->series()[0]->metaObject(), c.kind);
        // The category axis takes the point labels in order and the graph's bottom title as its
        // title.
        auto* x = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(x);
        EXPECT_EQ(x->categories(), (QStringList{u"Key Minutes"_s, u"Mouse Minutes"_s, u"Breaks Taken"_s,
                                                u"Breaks Skipped"_s}));
        EXPECT_EQ(x->titleText(), u"Acme Corp"_s);
        EXPECT_FALSE(x->isGridLineVisible());
        EXPECT_TRUE(chart->axes(Qt::Vertical).value(0)->isGridLineVisible());
        EXPECT_TRUE(chart->legend()->isVisible());
        // Only the line case casts here; in the bar and scatter cases the cast gives null and this
        // block is skipped.
        if (auto* lines = qobject_cast<QLineSeries*>(chart->series()[0])) {
            EXPECT_TRUE(lines->pointsVisible());
            EXPECT_EQ(qobject_cast<QLineSeries*>(chart->series()[2])->count(), 3); // no value, no point
        }
    }
}

TEST(GraphView, FollowsChangesOncePerTurnOfTheEventLoop)
{
    ReportGraph graph;
    fillGroups(graph, ReportGraph::Bar);
    GraphView view;
    view.setGraph(&graph);
    QChart* before = view.chart();
    graph.setStyle({ReportGraph::NoGridLines, false, false, 0});
    // After this call points 1 and 3 share one label, and the axis must still count four
    // categories.
    graph.setPointLabel(1, u"Breaks Taken"_s); // the same text twice stays two points
    // The view has not rebuilt its chart yet, so the pointer is unchanged; qWait lets the queued
    // rebuild run, which makes a new QChart.
    EXPECT_EQ(view.chart(), before);           // nothing redrawn yet
    QTest::qWait(1);
    QChart* after = view.chart();
    ASSERT_NE(after, before);
    EXPECT_FALSE(after->legend()->isVisible());
    EXPECT_FALSE(after->axes(Qt::Vertical).value(0)->isGridLineVisible());
    auto* x = qobject_cast<QBarCategoryAxis*>(after->axes(Qt::Horizontal).value(0));
    EXPECT_EQ(x->count(), 4);

    // With the data reset, the rebuilt chart has either no series or a bar series with no sets.
    graph.resetData();
    QTest::qWait(1);
    EXPECT_TRUE(view.chart()->series().isEmpty() ||
                qobject_cast<QBarSeries*>(view.chart()->series()[0])->barSets().isEmpty());
}

TEST(GraphView, PrintsTheGraphToAPdfFile)
{
    TempFolder dir;
    ReportGraph graph;
    fillGroups(graph, ReportGraph::Line);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path(u"graph.pdf"_s));
    const qv::PrintOptions options{u"Morlaine Analyzer Print Job..."_s, u"Click Cancel to Abort"_s};
    ASSERT_TRUE(qv::printGraph(graph, printer, options).ok());
    EXPECT_TRUE(dir.read(u"graph.pdf"_s).startsWith("%PDF"));
    // After printing, the printer's top margin reads 72 points and its document name is the job
    // name.
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Point).top(), 72.0);
    EXPECT_EQ(printer.docName(), options.jobName);

    // The PDF's folder does not exist, so the output file cannot be opened and printGraph must
    // report failure.
    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.path(u"missing/graph.pdf"_s));
    EXPECT_FALSE(qv::printGraph(graph, nowhere, options).ok());
}

// Every marker shows whole inside the plot: one at the highest or lowest value is not cut in half
// by the plot's edge (a single posture point once showed as a sliver).
TEST(GraphView, MarkersAtTheHighestAndLowestValuesShowWhole)
{
    struct Case
    {
        const char* name;
        int type;
        QList<double> values;
    };
    const Case cases[] = {
        {"a single posture point", ReportGraph::LabelledSeries, {3}},
        {"labelled points from zero", ReportGraph::LabelledSeries, {0, 5, 10, 100}},
        {"a marked line below zero", ReportGraph::Line, {-4, 2, 7}},
        {"a marked line of equal values", ReportGraph::Line, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportGraph graph;
        graph.setType(c.type);
        graph.setStyle({ReportGraph::NoGridLines, false, true, 1});
        for (int point = 1; point <= c.values.size(); ++point) {
            graph.setPointLabel(point, u"P%1"_s.arg(point));
            graph.setValue(1, point, c.values[point - 1]);
        }
        // The chart sits in a scene with no view; processEvents lets its layout run so that
        // plotArea and mapToPosition give real coordinates.
        QGraphicsScene scene;
        QChart* chart = qv::makeGraphChart(graph);
        scene.addItem(chart);
        chart->setGeometry(QRectF(0, 0, 480, 320));
        QCoreApplication::processEvents();
        const QRectF plot = chart->plotArea();
        ASSERT_FALSE(chart->series().isEmpty());
        auto* series = qobject_cast<QXYSeries*>(chart->series().first());
        ASSERT_NE(series, nullptr);
        // The test takes each marker as 9 pixels across, so 4.5 pixels must fit above and below
        // each point's centre.
        const double radius = 9 / 2.0;
        ASSERT_EQ(series->count(), c.values.size());
        for (const QPointF& point : series->points()) {
            const QPointF at = chart->mapToPosition(point, series);
            // Half a pixel of slack allows for rounding of the plot edges. The {6, 6} case needs
            // the value axis to leave room around equal values.
            EXPECT_GE(at.y() - radius, plot.top() - 0.5) << point.y();
            EXPECT_LE(at.y() + radius, plot.bottom() + 0.5) << point.y();
        }
    }
}
