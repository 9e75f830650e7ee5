#pragma once

class QWidget;

namespace qv {

// Keeps a widget disabled while the guard lives and enables it again when it goes, whatever way
// the scope ends (a report built or run behind a window's commands, an exception).
class DisabledWhileInScope
{
public:
    explicit DisabledWhileInScope(QWidget* widget);
    ~DisabledWhileInScope();
    DisabledWhileInScope(const DisabledWhileInScope&) = delete;
    DisabledWhileInScope& operator=(const DisabledWhileInScope&) = delete;

private:
    QWidget* m_widget;
};

} // namespace qv
