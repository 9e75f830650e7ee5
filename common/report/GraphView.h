#pragma once

#include <QChartView>
#include <QPointer>

namespace qv {

class ReportGraph;

// Draws a ReportGraph with Qt Charts and follows its changes (redrawn once per turn of the event
// loop, however many changes a builder makes in between).
class GraphView : public QChartView
{
    Q_OBJECT

public:
    explicit GraphView(QWidget* parent = nullptr);

    ReportGraph* graph() const { return m_graph; }
    void setGraph(ReportGraph* graph);
    // Draws the graph as it is now, without waiting for the event loop.
    void redraw();

private:
    void scheduleRedraw();

    QPointer<ReportGraph> m_graph;
    bool m_redrawPending = false;
};

} // namespace qv
