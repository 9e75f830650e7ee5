// The reader and writer of the current analysis kind, over the report editor.
#include "AnalysisState.h"
#include "SimpleCombo.h"
#include "frmManager.h"

namespace pellaxis {

FileStatus frmManager::runReader(const AnalysisKind& kind, int mode)
{
    // The kind becomes current for its reader; a file the reader refuses leaves the kind of the
    // last analysis read.
    const AnalysisKind before{m_state.ReportTab, m_state.ReportSubTab};
    m_state.ReportTab = kind.ReportTab;
    m_state.ReportSubTab = kind.ReportSubTab;
    int Mode = mode;
    const FileStatus read = ReadAnalysis(m_editor, kind, Mode, comboReports[0]->text(), BatchItemName);
    if (!read) {
        m_state.ReportTab = before.ReportTab;
        m_state.ReportSubTab = before.ReportSubTab;
    }
    return read;
}

FileStatus frmManager::runWriter()
{
    return WriteAnalysis(m_editor, {m_state.ReportTab, m_state.ReportSubTab}, comboReports[0]->text());
}

} // namespace pellaxis
