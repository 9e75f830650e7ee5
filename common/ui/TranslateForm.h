#pragma once

#include "common/Language.h"

#include <QString>

class QWidget;

namespace qv {

// The number a control's tag gives it: the tag's leading number (blanks, an optional sign and
// digits; what follows is ignored). An empty or non-numeric tag gives 0, and so does a number
// outside -32768..32767, so that such a control stays as it is.
int TranslationTag(const QString& tag);

// Translates the window's controls when a language is set, by the number in each control's
// dynamic property "tag" (controls are its child widgets and actions, depth first in their
// order as children; the window itself is not one). A tagged control gets the language's font
// and loses bold type, except a frame (QGroupBox), which keeps it. A positive number n puts
// table entry n into the control's caption: the text of a button, label, action or menu, the
// title of a frame, the tab text of a tab page (a page of a QTabWidget), or the title of a
// window. A negative number -n puts entry n into its text: the text of a line or text edit,
// the edit text of an editable combo box. A control whose number lies beyond the table, or
// that has no caption or text for its sign, is left as it is.
void TranslateForm(QWidget* window, const Language& language);

} // namespace qv
