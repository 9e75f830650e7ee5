#pragma once

#include "common/Language.h"

#include <QString>
#include <QWidget>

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
// Sets the wait window's progress to percent (kept within 0..100); does nothing when it is
// not shown.
void SetWaitProgress(int percent);

} // namespace qv
