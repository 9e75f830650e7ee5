/*
 * Translates a window's controls from a Language table, using the number in each control's "tag"
 * property. TranslationTag reads that number, and its sign chooses setCaption (positive) or
 * setText (negative); its absolute value is the table index. Only a control that actually took an
 * entry gets the language's font through setFont. The controls are collected as guarded pointers
 * before the walk, because setting a text can delete objects that are still waiting their turn.
 */
#include "TranslateForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <cstdlib>

namespace qv {

// For example, " -12x" skips the blank, takes the sign, reads 12 and stops at 'x', giving -12;
// "40000" passes the limit while it is being read and gives 0.
int TranslationTag(const QString& tag)
{
    qsizetype i = 0;
    while (i < tag.size() && tag.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < tag.size() && (tag.at(i) == u'-' || tag.at(i) == u'+')) {
        negative = tag.at(i) == u'-';
        ++i;
    }
    constexpr int limit = 32768;
    int value = 0;
    // Only ASCII digits count. Another script's digit passes isDigit but ends the number here.
    for (; i < tag.size() && tag.at(i).isDigit() && tag.at(i).unicode() < 128; ++i) {
        value = value * 10 + (tag.at(i).unicode() - u'0');
        // The early return also keeps a long run of digits from overflowing int.
        if (value > limit)
            return 0;
    }
    if (negative)
        return -value;
    // 32768 is allowed only with a minus sign, so "-32768" gives -32768 while "32768" gives 0,
    // matching the range -32768..32767.
    return value == limit ? 0 : value;
}

namespace {

// The tab widget whose page w is, and the page's index there.
std::pair<QTabWidget*, int> tabOfPage(QWidget* w)
{
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a tab page's parent is the
    // stack, and the stack's parent is the tab widget.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return {tabs, tabs ? tabs->indexOf(w) : -1};
}

bool setCaption(QObject* control, const QString& text)
{
    // The order matters: QMenu is also a QWidget, so it must be matched before the general widget
    // branch. A plain widget that is neither a tab page nor a window cannot take a caption, so the
    // function returns false.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        frame->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(control))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(control)) {
        if (const auto [tabs, index] = tabOfPage(widget); index >= 0)
            tabs->setTabText(index, text);
        else if (widget->isWindow())
            widget->setWindowTitle(text);
        else
            return false;
    } else
        return false;
    return true;
}

bool setText(QObject* control, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable())
        combo->setEditText(text);
    else
        return false;
    return true;
}

template <class Control> void setFont(Control* control, const Language& language)
{
    QFont font = control->font();
    font.setFamily(language.font);
    // A frame keeps its bold title; every other tagged control loses bold type.
    if (!qobject_cast<QGroupBox*>(control))
        font.setBold(false);
    control->setFont(font);
}

} // namespace

void TranslateForm(QWidget* window, const Language& language)
{
    if (!window || !language.active())
        return;
    // Setting a text may delete helper objects of a control (a text edit's layout, say), so
    // the walk skips objects that are gone by their turn.
    QList<QPointer<QObject>> controls;
    // findChildren searches recursively, so controls nested in frames and tab pages are included;
    // the window itself is not.
    for (QObject* child : window->findChildren<QObject*>())
        controls.append(child);
    for (QObject* control : std::as_const(controls)) {
        if (!control)
            continue;
        const int n = TranslationTag(control->property("tag").toString());
        // Index 0 and any index past the table are skipped. std::abs(-32768) still fits in int.
        if (n == 0 || std::abs(n) >= language.table.size())
            continue;
        const QString& entry = language.table.at(std::abs(n));
        // A control that could not take the entry also keeps its font.
        if (!(n < 0 ? setText(control, entry) : setCaption(control, entry)))
            continue;
        if (auto* widget = qobject_cast<QWidget*>(control))
            setFont(widget, language);
        else if (auto* action = qobject_cast<QAction*>(control))
            setFont(action, language);
    }
}

} // namespace qv
