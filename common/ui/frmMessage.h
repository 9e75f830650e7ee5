#pragma once

#include "common/Language.h"

#include <QString>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;

namespace qv {

// The wait window of long operations: a title line, the operation's message and its progress
// (0 to 100), on top of every other window. While it exists the pointer is the hourglass.
class frmMessage : public QWidget
{
    Q_OBJECT

public:
    explicit frmMessage(QWidget* parent = nullptr);
    ~frmMessage() override;

    QLabel* Label1;
    QFrame* panelMessage;
    QLabel* lblLoading;
    QProgressBar* guageExecute;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Shows the wait window with the given message, loading it (centred, progress 0) when it is
// not shown. Its title line is the language's title when a language is set, else productTitle.
// Later calls while it is shown only replace the texts.
void ShowWaitMessage(const QString& text, const Language& language,
                     const QString& productTitle = QStringLiteral("Corvanta"));
// Closes the wait window and restores the pointer; does nothing when it is not shown.
void HideWaitMessage();
// The wait window while it is shown, else nullptr.
frmMessage* WaitMessageWindow();
// Sets the wait window's progress (kept within the bar's range, 0..100 unless a maximum was
// set); does nothing when it is not shown.
void SetWaitProgress(int percent);
// The wait window's progress for work done on the window's thread: the bar takes every step, and
// events run (clicks excepted: they wait until the work is done) at most every ProgressIntervalMs.
std::function<void(int percent)> throttledWaitProgress();
// Sets the upper end of the progress bar (the number of steps of an operation); at least 1.
void SetWaitMaximum(int maximum);

// The text that marks a busy message without a progress bar.
inline constexpr QChar NoProgressMark = u'*';
// The busy window of the analysis program and the verifier, the same window as above with the
// caller's title line. A text ending in NoProgressMark loses that last character (text comes
// back without it) and shows no progress bar, its line centred in the bar's place; any other
// text shows the bar reset to 0 (range 0..100). The window opens centred when it is not up.
void ShowBusyMessage(QString& text, const QString& titleLine);
// Closes the busy window and restores the pointer, unless keep is set (start-up keeps the window
// up across its steps); does nothing more when the window is not shown.
void HideBusyMessage(bool keep);

} // namespace qv
