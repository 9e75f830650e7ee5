#include "GraphPrinter.h"

#include "GraphChart.h"
#include "ReportGraph.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

Status paintGraph(const ReportGraph& graph, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return Status::failure(u"the printer cannot be painted on"_s);
    painter.setRenderHint(QPainter::Antialiasing);

    // The chart is laid out at the page's size in points, so that its fonts keep their size on
    // paper, and scaled onto the device's resolution.
    const QRectF page = device.pageLayout().paintRect(QPageLayout::Point);
    QGraphicsScene scene;
    QChart* chart = makeGraphChart(graph);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), page.size()));
    const QRect target(QPoint(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    scene.render(&painter, target, chart->geometry());
    if (!painter.end())
        return Status::failure(u"the printout could not be finished"_s);
    return {};
}

} // namespace

Status printGraph(const ReportGraph& graph, QPagedPaintDevice& device, const PrintOptions& options)
{
    preparePrintDevice(device, options);
    return runPrintJob(device, [&](QPagedPaintDevice& target) { return paintGraph(graph, target); });
}

} // namespace qv
