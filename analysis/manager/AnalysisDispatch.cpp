// The reader and writer of the current analysis kind, over the report editor.
#include "AnalysisState.h"
#include "SimpleCombo.h"
#include "frmManager.h"

namespace pellaxis {

FileStatus frmManager::runReader(int mode)
{
    int Mode = mode;
    return ReadAnalysis(m_editor, {m_state.ReportTab, m_state.ReportSubTab}, Mode, comboReports[0]->text(),
                        BatchItemName);
}

FileStatus frmManager::runWriter()
{
    return WriteAnalysis(m_editor, {m_state.ReportTab, m_state.ReportSubTab}, comboReports[0]->text());
}

} // namespace pellaxis
