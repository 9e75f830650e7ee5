#include "frmAlert.h"

#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "common/ui/TranslateForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace corvanta {

frmAlert::frmAlert(NotesSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_setup(std::move(setup))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"New Quorvane User Notes"_s);
    txtNotes = new QPlainTextEdit(this);
    Label1 = new QLabel(u"Note:  These notes have been stored in each user's log files."_s, this);
    cmdEntry = new QPushButton(u"Insert Date/Time"_s, this);
    cmdPrint = new QPushButton(u"&Print"_s, this);
    cmdClose = new QPushButton(u"Close"_s, this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEntry);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtNotes, 1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    resize(560, 400);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    connect(cmdEntry, &QPushButton::clicked, this, &frmAlert::cmdEntry_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmAlert::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAlert::cmdClose_Click);
    Form_Load();
}

void frmAlert::Form_Load()
{
    qv::TranslateForm(this, m_setup.language);
    m_notes = NotesFile::load(m_setup.path, m_setup.kind);
    setWindowTitle(notesCaption(m_notes.kind, m_setup.userName, m_setup.language));
    if (isNotesLog(m_notes.kind)) {
        Label1->hide();
    } else {
        cmdEntry->hide();
        txtNotes->setReadOnly(true); // its text is never written back
        txtNotes->setStyleSheet(u"QPlainTextEdit { background-color: #C0C0C0; }"_s);
    }
    txtNotes->setPlainText(m_notes.text);
    txtNotes->moveCursor(QTextCursor::End);
    txtNotes->setFocus();
}

void frmAlert::cmdEntry_Click()
{
    const QString userName = qv::readIniValue(qv::IniFile(m_setup.qvnetIniPath), u"MAIN"_s, u"USERNAME"_s);
    txtNotes->moveCursor(QTextCursor::End);
    txtNotes->insertPlainText(u"\n"_s + notesStampLine(m_setup.now(), userName) + u"\n"_s);
    txtNotes->moveCursor(QTextCursor::End);
    txtNotes->setFocus();
}

NotesFile::Saved frmAlert::saveLog()
{
    const NotesFile::Saved saved = m_notes.saveLog(txtNotes->toPlainText(), m_setup.site);
    if (saved.status) {
        // Lines that others added meanwhile are shown too, so a later save keeps them.
        if (txtNotes->toPlainText() != m_notes.text) {
            txtNotes->setPlainText(m_notes.text);
            txtNotes->moveCursor(QTextCursor::End);
        }
    }
    return saved;
}

void frmAlert::say(const QString& text)
{
    if (m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(), text);
}

void frmAlert::cmdPrint_Click()
{
    if (m_notes.kind == NotesKind::UserLog) {
        // The printout is of the log as saved: one that cannot be saved is not printed either.
        if (const NotesFile::Saved saved = saveLog(); !saved.status) {
            say(saved.status.error() + u"\r\rThe notes were not printed."_s);
            return;
        }
    }
    // The file is read before the print dialog, so that a missing or unreadable one is said
    // before a printer is chosen.
    if (!QFileInfo::exists(qv::resolvePath(m_notes.path))) {
        if (m_setup.prompter)
            m_setup.prompter->message(qv::PromptKind::Information, windowTitle(),
                                      u"There are no user notes to print."_s);
        return;
    }
    const auto lines = qv::readTextLines(m_notes.path);
    if (!lines) {
        say(lines.error());
        return;
    }
    QPrinter printer;
    if (!m_setup.prompter ||
        !m_setup.prompter->choosePrinter(
            printer, {}, qv::printTargetCheck(m_setup.site, qv::PromptKind::Exclamation, windowTitle())))
        return;
    const QString title =
        m_notes.kind == NotesKind::UserLog ? u"    "_s + windowTitle() : u"    Quorvane User Notes"_s;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const qv::Status printed = printNotes(printer, title, lines.value(), m_setup.now());
    QGuiApplication::restoreOverrideCursor();
    if (!printed)
        say(printed.error());
}

bool frmAlert::saveLogBeforeClosing()
{
    const NotesFile::Saved saved = saveLog();
    if (saved.status)
        return true;
    if (!saved.refused) {
        // The window stays open with the edits, so that nothing is lost.
        say(saved.status.error());
        return false;
    }
    // A file the console may not write: no edit mends that, so the window closes unwritten.
    say(saved.status.error() + u"\r\rThe notes were not saved."_s);
    return true;
}

void frmAlert::cmdClose_Click()
{
    if (isNotesLog(m_notes.kind)) {
        if (!saveLogBeforeClosing())
            return;
    } else {
        m_notes.deleteNewNotes();
    }
    m_closing = true;
    close();
}

void frmAlert::closeEvent(QCloseEvent* event)
{
    if (m_closing || !isNotesLog(m_notes.kind) || !m_notes.existed ||
        txtNotes->toPlainText() == m_notes.text || !m_setup.prompter) {
        event->accept();
        return;
    }
    const int answer = m_setup.prompter->message(qv::PromptKind::Question, windowTitle(),
                                                 u"The notes were changed. Do you want to save them to "_s +
                                                     m_notes.path + u"?"_s,
                                                 qv::PromptButtons::YesNoCancel);
    if (answer == qv::AnswerCancel || (answer == qv::AnswerYes && !saveLogBeforeClosing())) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace corvanta
