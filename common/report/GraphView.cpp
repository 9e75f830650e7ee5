/*
 * Shows a ReportGraph by building a whole new chart on each redraw; change signals only schedule a
 * deferred redraw, coalesced by a pending flag.
 */
#include "GraphView.h"

#include "GraphChart.h"
#include "ReportGraph.h"

#include <QChart>
#include <QTimer>

namespace qv {

GraphView::GraphView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}

void GraphView::setGraph(ReportGraph* graph)
{
    if (m_graph)
        disconnect(m_graph, nullptr, this, nullptr);
    m_graph = graph;
    if (m_graph)
        connect(m_graph, &ReportGraph::changed, this, &GraphView::scheduleRedraw);
    redraw();
}

void GraphView::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct redraw before the timer fires clears the flag, so this queued call then does
        // nothing.
        if (m_redrawPending)
            redraw();
    });
}

void GraphView::redraw()
{
    m_redrawPending = false;
    QChart* old = chart();
    setChart(m_graph ? makeGraphChart(*m_graph) : new QChart);
    // The old chart is deleted only after its replacement is set on the view.
    delete old;
}

} // namespace qv
