#pragma once

class QChart;

namespace qv {

class ReportGraph;

// A new chart that draws the graph as it is now; the caller owns it.
QChart* makeGraphChart(const ReportGraph& graph);

} // namespace qv
