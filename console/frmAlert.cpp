#include "frmAlert.h"

#include "common/IniFile.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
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
#include <optional>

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
    m_notes = NotesFile::load(m_setup.path, m_setup.kind, m_setup.site);
    setWindowTitle(notesCaption(m_notes.kind, m_setup.userName, m_setup.language));
    const bool shown = m_notes.writable.ok();
    if (isNotesLog(m_notes.kind)) {
        Label1->hide();
        cmdEntry->setEnabled(shown);
    } else {
        cmdEntry->hide();
    }
    if (!isNotesLog(m_notes.kind) || !shown) {
        txtNotes->setReadOnly(true); // its text is never written back
        txtNotes->setStyleSheet(u"QPlainTextEdit { background-color: #C0C0C0; }"_s);
    }
    txtNotes->setPlainText(m_notes.text);
    txtNotes->moveCursor(QTextCursor::End);
    txtNotes->setFocus();
    if (!shown)
        say(m_notes.writable.error() + u"\r\rThe notes window shows nothing of it and leaves it as it is."_s);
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
    return shownAfter(m_notes.saveLog(txtNotes->toPlainText(), m_setup.site));
}

NotesFile::Saved frmAlert::shownAfter(const NotesFile::Saved& saved)
{
    if (saved.status) {
        // Lines that others added meanwhile are shown too, so a later save keeps them.
        if (txtNotes->toPlainText() != m_notes.text) {
            txtNotes->setPlainText(m_notes.text);
            txtNotes->moveCursor(QTextCursor::End);
        }
    }
    return saved;
}

bool frmAlert::changed() const
{
    return txtNotes->toPlainText() != m_notes.text;
}

int frmAlert::offerToCreateLog()
{
    if (!m_setup.prompter)
        return qv::AnswerNo;
    const int answer = m_setup.prompter->message(qv::PromptKind::Question, windowTitle(),
                                                 createLogQuestion(m_notes.path), qv::PromptButtons::YesNoCancel);
    return answer == qv::AnswerYes || answer == qv::AnswerNo ? answer : qv::AnswerCancel;
}

void frmAlert::say(const QString& text)
{
    if (m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(), text);
}

void frmAlert::cmdPrint_Click()
{
    const QString notPrinted = u"\r\rThe notes were not printed."_s;
    if (m_notes.kind == NotesKind::UserLog) {
        // The printout is of the log as saved: one that cannot be saved is not printed either. A
        // log that was missing is printed only once the user has it created.
        NotesFile::Saved saved;
        if (m_notes.missingLog() && changed()) {
            const int answer = offerToCreateLog();
            if (answer == qv::AnswerCancel)
                return;
            if (answer == qv::AnswerYes)
                saved = shownAfter(m_notes.createLog(txtNotes->toPlainText(), m_setup.site));
        } else {
            saved = saveLog();
        }
        if (!saved.status) {
            say(saved.status.error() + notPrinted);
            return;
        }
    }
    // The file is read before the print dialog, so that a missing or unreadable one is said
    // before a printer is chosen. A log is printed only where it could be written back, as the
    // window shows it.
    std::optional<QStringList> lines;
    if (isNotesLog(m_notes.kind)) {
        const auto read = m_notes.writable ? qv::readOwnTextFile(m_notes.path, m_setup.site, qv::NotesLogBound)
                                          : qv::Expected<std::optional<QByteArray>>(m_notes.writable);
        if (!read) {
            say(read.error() + notPrinted);
            return;
        }
        if (read.value())
            lines = qv::textLines(**read);
    } else if (QFileInfo::exists(qv::resolvePath(m_notes.path))) {
        const auto read = qv::readTextLines(m_notes.path, qv::NotesLogBound);
        if (!read) {
            say(read.error());
            return;
        }
        lines = read.value();
    }
    if (!lines) {
        if (m_setup.prompter)
            m_setup.prompter->message(qv::PromptKind::Information, windowTitle(),
                                      u"There are no user notes to print."_s);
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
    const qv::Status printed = printNotes(printer, title, *lines, m_setup.now());
    QGuiApplication::restoreOverrideCursor();
    if (!printed)
        say(printed.error());
}

bool frmAlert::closingAfter(const NotesFile::Saved& saved)
{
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

bool frmAlert::logMayClose(bool ask)
{
    if (!m_notes.writable)
        return true; // shown as nothing and left alone
    if (m_notes.missingLog()) {
        if (!changed())
            return true;
        const int answer = offerToCreateLog();
        if (answer != qv::AnswerYes)
            return answer == qv::AnswerNo;
        return closingAfter(shownAfter(m_notes.createLog(txtNotes->toPlainText(), m_setup.site)));
    }
    if (ask) {
        if (!changed() || !m_setup.prompter)
            return true;
        const int answer = m_setup.prompter->message(qv::PromptKind::Question, windowTitle(),
                                                     u"The notes were changed. Do you want to save them to "_s +
                                                         m_notes.path + u"?"_s,
                                                     qv::PromptButtons::YesNoCancel);
        if (answer != qv::AnswerYes)
            return answer == qv::AnswerNo;
    }
    return closingAfter(saveLog());
}

void frmAlert::cmdClose_Click()
{
    if (isNotesLog(m_notes.kind)) {
        if (!logMayClose(false))
            return;
    } else {
        m_notes.deleteNewNotes();
    }
    m_closing = true;
    close();
}

void frmAlert::closeEvent(QCloseEvent* event)
{
    if (m_closing || !isNotesLog(m_notes.kind) || logMayClose(true)) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace corvanta
