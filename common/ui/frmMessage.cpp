/*
 * Keeps at most one wait window, held in a function-local static QPointer. ShowWaitMessage creates
 * the window on first use and only replaces its texts later. HideWaitMessage deletes it, which
 * nulls the pointer, so every other function checks WaitMessageWindow first. Each window pushes
 * the wait cursor in its constructor and pops it in its destructor, so the cursor lasts exactly as
 * long as the window. ShowBusyMessage builds on ShowWaitMessage and either hides the progress bar
 * or resets it.
 */
#include "frmMessage.h"

#include "common/ProgressThrottle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

// CustomizeWindowHint with only a title hint gives a title bar without close buttons. Together
// with the ignored closeEvent, this leaves the user no way to close the window.
frmMessage::frmMessage(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      Label1(new QLabel(this)), panelMessage(new QFrame(this)), lblLoading(new QLabel(panelMessage)),
      guageExecute(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmMessage"));
    Label1->setObjectName(QStringLiteral("Label1"));
    panelMessage->setObjectName(QStringLiteral("panelMessage"));
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    guageExecute->setObjectName(QStringLiteral("guageExecute"));

    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    Label1->setFont(titleFont);
    Label1->setAlignment(Qt::AlignCenter);

    panelMessage->setFrameShape(QFrame::Panel);
    panelMessage->setFrameShadow(QFrame::Sunken);
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(panelMessage);
    panelLayout->addWidget(lblLoading);

    guageExecute->setRange(0, 100);
    guageExecute->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    // The panel takes the bar's place when the bar is hidden, so its line moves down to the
    // middle of the window and the window keeps its size.
    layout->addWidget(panelMessage, 1);
    layout->addWidget(guageExecute);
    setMinimumWidth(360);
    // The minimum height is taken while the bar is still in the layout, so hiding the bar later
    // does not shrink the window.
    setMinimumHeight(sizeHint().height());

    // Override cursors stack, so this push is matched by exactly one restore, in the destructor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

frmMessage::~frmMessage()
{
    QGuiApplication::restoreOverrideCursor();
}

void frmMessage::closeEvent(QCloseEvent* event)
{
    // Only the operation that showed the window removes it (HideWaitMessage); the user cannot.
    event->ignore();
}

namespace {

QPointer<frmMessage>& waitWindow()
{
    // QPointer nulls itself when the window is deleted, so a deleted window is never reached
    // through this pointer.
    static QPointer<frmMessage> window;
    return window;
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace

void ShowWaitMessage(const QString& text, const Language& language, const QString& productTitle)
{
    QPointer<frmMessage>& window = waitWindow();
    const bool load = !window;
    if (load)
        window = new frmMessage;
    const QString title = language.active() ? language.title : productTitle;
    window->setWindowTitle(title);
    window->Label1->setText(title);
    window->lblLoading->setText(text);
    // The window is centred only after it has been shown and events have run, so its frame
    // geometry includes the decorations and its settled layout.
    if (load) {
        window->show();
        QCoreApplication::processEvents();
        centreOnScreen(window); // once shown, when its layout has settled its size
    }
    // Running events here paints the new text even when the caller then blocks in long work.
    window->show();
    QCoreApplication::processEvents();
}

void HideWaitMessage()
{
    QPointer<frmMessage>& window = waitWindow();
    if (!window)
        return;
    // The window is deleted directly, because close() would be refused by closeEvent. Deleting it
    // also clears the static pointer.
    delete window.data();
    QCoreApplication::processEvents();
}

frmMessage* WaitMessageWindow()
{
    return waitWindow().data();
}

void SetWaitProgress(int percent)
{
    // For example, with the bar at 0..100, 150 shows as 100 and -5 shows as 0.
    if (frmMessage* window = WaitMessageWindow())
        window->guageExecute->setValue(
            std::clamp(percent, window->guageExecute->minimum(), window->guageExecute->maximum()));
}

std::function<void(int percent)> throttledWaitProgress()
{
    // Each returned function owns its own throttle. The lambda is mutable so that due() can update
    // the throttle's state between calls.
    return [throttle = ProgressThrottle()](int percent) mutable {
        SetWaitProgress(percent);
        if (throttle.due())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void SetWaitMaximum(int maximum)
{
    // A maximum of 0 or a negative count becomes 1, so the bar's range is never empty.
    if (frmMessage* window = WaitMessageWindow())
        window->guageExecute->setMaximum(std::max(1, maximum));
}

void ShowBusyMessage(QString& text, const QString& titleLine)
{
    // For example, "Saving*" becomes "Saving", and that message shows without a bar.
    const bool noProgress = text.endsWith(NoProgressMark);
    if (noProgress)
        text.chop(1);
    ShowWaitMessage(text, Language(), titleLine);
    // The window cannot be null here, because ShowWaitMessage has just created it or kept the one
    // already shown.
    frmMessage* window = WaitMessageWindow();
    if (noProgress) {
        window->guageExecute->hide();
    } else {
        // The range is reset because SetWaitMaximum may have changed it during an earlier
        // operation.
        window->guageExecute->setRange(0, 100);
        window->guageExecute->setValue(0);
        window->guageExecute->show();
    }
    QCoreApplication::processEvents();
}

void HideBusyMessage(bool keep)
{
    if (!keep)
        HideWaitMessage();
}

} // namespace qv
