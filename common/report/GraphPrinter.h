#pragma once

#include "PrintOptions.h"

namespace qv {

class ReportGraph;

// Prints the graph on one page of the device (a printer chosen in the print dialog, or a PDF
// file), filling the page inside its margins. Fails when the device cannot be painted on.
Status printGraph(const ReportGraph& graph, QPagedPaintDevice& device, const PrintOptions& options);

} // namespace qv
