#pragma once

namespace pellaxis {

struct AnalysisServices;

// Registers the additional analyses with the report editor: the posture, discomfort and both
// system-usage generators, and the start-up step that fills the system-usage date lists.
void addCustomAnalyses(AnalysisServices& services);

} // namespace pellaxis
