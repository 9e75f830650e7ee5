/*
 * Keeps at most one frmManager loaded at a time. Showing it again only raises the window that is
 * already there; otherwise a new window is built, its New button (cmdOp[0]) is disabled until
 * enableNew, the test hook runs, and then the window's start-up runs. Unloading drops the pointer
 * first and deletes the window later.
 */
#include "ManagerHost.h"

#include "frmManager.h"

#include <QPushButton>

namespace pellaxis {

ManagerHost::ManagerHost(const qv::AppContext& context, ProgramState& state)
    : m_context(context), m_state(state)
{
}

ManagerHost::~ManagerHost()
{
    delete m_window.data();
}

void ManagerHost::showManager(frmPellaxis& editor)
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window = new frmManager(m_context, m_state, editor);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setUnload([this] { unload(); });
    m_window->cmdOp[0]->setEnabled(false);
    if (m_onLoad)
        m_onLoad(*m_window);
    m_window->Form_Load();
}

void ManagerHost::enableNew()
{
    if (m_window)
        m_window->cmdOp[0]->setEnabled(true);
}

void ManagerHost::unload()
{
    frmManager* window = m_window.data();
    // Cleared before anything else, so window() gives null and the next showManager loads a fresh
    // window instead of reusing this one.
    m_window.clear();
    if (!window)
        return;
    window->hide();
    // The window is still running the operation that unloads it.
    window->deleteLater();
}

} // namespace pellaxis
