/*
 * A frameless splash window that stays on top while the console starts. The constructor builds a
 * boxed frame holding a large bold title label, a fixed subtitle and a bold status label.
 * Form_Load centres the window on the primary screen and loads the language named by [MAIN]
 * LANGUAGE of QVNET.INI into the shared console state. It then fills the title and status from
 * that state's product title and splash text and shows the window. setStatus later replaces only
 * the status line and repaints at once.
 */
#include "frmSignOn.h"

#include "ConsoleState.h"
#include "Corvanta1.h"
#include "common/ui/TranslateForm.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace corvanta {

frmSignOn::frmSignOn(Corvanta1& module, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_module(module)
{
    setObjectName(u"frmSignOn"_s);
    setWindowTitle(u"Corvanta"_s);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    // The outer layout has zero margins so the frame's 2-pixel box runs along the window's own
    // edge.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    Label4_26 = new QLabel(frame);
    Label4_26->setObjectName(u"Label4_26"_s);
    Label4_26->setAlignment(Qt::AlignCenter);
    QFont title = Label4_26->font();
    // The title is 2.4 times the label's default point size, so a 10-point default becomes 24
    // points.
    title.setPointSizeF(title.pointSizeF() * 2.4);
    title.setBold(true);
    Label4_26->setFont(title);

    auto* subtitle = new QLabel(u"Quorvane back office"_s, frame);
    subtitle->setAlignment(Qt::AlignCenter);

    Label1 = new QLabel(frame);
    Label1->setObjectName(u"Label1"_s);
    Label1->setAlignment(Qt::AlignCenter);
    QFont status = Label1->font();
    status.setBold(true);
    Label1->setFont(status);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(36, 28, 36, 28);
    layout->setSpacing(12);
    layout->addWidget(Label4_26);
    layout->addWidget(subtitle);
    layout->addSpacing(12);
    layout->addWidget(Label1);
    // The minimum size keeps the splash at least 420 by 200 even when the texts are short or still
    // empty.
    setMinimumSize(420, 200);
}

void frmSignOn::Form_Load()
{
    ConsoleState& state = m_module.state;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // adjustSize runs first so rect() is the laid-out size; for an available area centred at
        // (960,540) and a 420x200 window, the top-left goes to (750,440).
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    // NETDIR is not known yet: the splash follows [MAIN] LANGUAGE alone. A language file that
    // cannot be used leaves the splash in English; the main window reports it. A QVNET.INI that
    // cannot be read does the same: the read of NETDIR that follows says why, and ends the console.
    qv::Language language;
    // A failed read of the language name passes an empty name on.
    const qv::Expected<QString> code = qv::LoadLanguageName(state.qvnetIniPath());
    loadConsoleLanguage(language, m_module.context().programDir, code ? *code : QString(), {172});
    // The loaded language is kept in the shared console state, where later readers of
    // state.language find it.
    state.language = language;
    if (language.active())
        setWindowTitle(language.title);
    qv::TranslateForm(this, language);
    // The labels get the untranslated state texts first, so they show them whether or not a
    // language is active.
    Label4_26->setText(state.ProductTitle);
    Label1->setText(state.SplashText);
    // With an active language, the state's title and splash text are replaced too, with text 172
    // falling back to the current splash text, and both labels lose their bold.
    if (language.active()) {
        state.ProductTitle = language.title;
        state.SplashText = language.text(172, state.SplashText);
        Label4_26->setText(state.ProductTitle);
        Label1->setText(state.SplashText);
        for (QLabel* label : {Label4_26, Label1}) {
            QFont font = label->font();
            font.setBold(false);
            label->setFont(font);
        }
    }
    show();
    // Events are processed by hand because the event loop has not started yet, so the window gets
    // painted before start-up carries on.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void frmSignOn::setStatus(const QString& text)
{
    Label1->setText(text);
    // Processing events here lets the new text appear while start-up still holds the thread.
    QCoreApplication::processEvents();
}

} // namespace corvanta
