/*
 * Disables the widget for the guard's lifetime; the pointer must be non-null and outlive the
 * guard.
 */
#include "DisabledWhileInScope.h"

#include <QWidget>

namespace qv {

DisabledWhileInScope::DisabledWhileInScope(QWidget* widget) : m_widget(widget)
{
    m_widget->setEnabled(false);
}

DisabledWhileInScope::~DisabledWhileInScope()
{
    m_widget->setEnabled(true);
}

} // namespace qv
