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
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(u"lblStatus"_s);
    lblStatus->setWordWrap(true);
    lblStatus->setFrameShape(QFrame::StyledPanel);
    lblStatus->setFrameShadow(QFrame::Sunken);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEntry);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtNotes, 1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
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
    m_notes = m_setup.file ? NotesFile::load(*m_setup.file, m_setup.kind, m_setup.site)
                           : NotesFile::load(m_setup.path, m_setup.kind, m_setup.site);
    m_setup.file.reset(); // read: the folder is not held open while the window shows it
    m_notes.ownerStillHere = m_setup.ownerStillHere;
    setWindowTitle(notesCaption(m_notes.kind, m_setup.userName, m_setup.language));
    const bool shown = m_notes.writable.ok();
    if (isNotesLog(m_notes.kind)) {
        Label1->hide();
        cmdEntry->setEnabled(m_notes.editable());
    } else {
        cmdEntry->hide();
    }
    if (!m_notes.editable()) {
        txtNotes->setReadOnly(true); // its text is never written back
        txtNotes->setStyleSheet(u"QPlainTextEdit { background-color: #C0C0C0; }"_s);
    }
    // A file that is not there shows an empty box: the line that says so is no note.
    if (shown && !m_notes.existed)
        txtNotes->setPlaceholderText(NoNotesText);
    txtNotes->setPlainText(m_notes.text);
    txtNotes->moveCursor(QTextCursor::End);
    txtNotes->setFocus();
    // The status line says why the box is read-only, or why it shows nothing of the file.
    const QString status = shown ? m_notes.readOnly : m_notes.writable.error();
    lblStatus->setText(status);
    lblStatus->setVisible(!status.isEmpty());
    if (!shown)
        say(m_notes.writable.error() + u"\r\rThe notes window shows nothing of it and leaves it as it is."_s);
}

void frmAlert::cmdEntry_Click()
{
    const qv::Expected<QString> named = qv::readIniValue(qv::IniFile(m_setup.qvnetIniPath), u"MAIN"_s, u"USERNAME"_s);
    if (!named)
        say(named.error() + u"\r\rThe entry is stamped without a user name."_s);
    const QString userName = named ? *named : QString();
    txtNotes->moveCursor(QTextCursor::End);
    // The stamp starts an empty box; otherwise it goes on a line of its own.
    const QString before = txtNotes->toPlainText().isEmpty() ? QString() : u"\n"_s;
    txtNotes->insertPlainText(before + notesStampLine(m_setup.now(), userName) + u"\n"_s);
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

frmAlert::Creation frmAlert::offerToCreateLog(bool gone)
{
    // A user's log is created only for its user, in the user's folder.
    if (const qv::Status refused = m_notes.creationRefusal(); !refused) {
        say(refused.error());
        return Creation::NotCreated;
    }
    if (!m_setup.prompter)
        return Creation::NotCreated;
    const QString question = gone ? recreateLogQuestion(m_notes.path) : createLogQuestion(m_notes.path);
    const int answer =
        m_setup.prompter->message(qv::PromptKind::Question, windowTitle(), question, qv::PromptButtons::YesNoCancel);
    if (answer == qv::AnswerNo)
        return Creation::NotCreated;
    if (answer != qv::AnswerYes)
        return Creation::Cancelled;
    const NotesFile::Saved saved = shownAfter(m_notes.createLog(txtNotes->toPlainText(), m_setup.site));
    if (saved.status)
        return Creation::Created;
    if (saved.notCreated) {
        say(saved.status.error()); // the slot or the folder went between the question and the write
        return Creation::NotCreated;
    }
    return closingAfter(saved) ? Creation::NotCreated : Creation::Failed;
}

void frmAlert::say(const QString& text)
{
    if (m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(), text);
}

void frmAlert::cmdPrint_Click()
{
    const QString notPrinted = u"\r\rThe notes were not printed."_s;
    // Whether the user's log now holds what the window shows (m_notes.lines), written just now.
    bool written = false;
    if (m_notes.kind == NotesKind::UserLog && m_notes.editable()) {
        // The user's log is written first, as Close writes it: one that cannot be saved is not
        // printed; edits of one that is not there are offered to create it, and printed from the
        // box when it is not created.
        const bool missing = m_notes.missingLog();
        const NotesFile::Saved saved = missing ? NotesFile::Saved{{}, false, true} : saveLog();
        if (saved.gone) {
            if (changed()) {
                const Creation created = offerToCreateLog(!missing);
                if (created == Creation::Cancelled || created == Creation::Failed)
                    return;
                written = created == Creation::Created;
            }
        } else if (!saved.status) {
            say(saved.status.error() + notPrinted);
            return;
        } else {
            written = true;
        }
    }
    // The file is read before the print dialog, so that an unreadable one is said before a
    // printer is chosen. A file is printed only where it was shown, as the window shows it; one
    // shown read-only is printed as shown, and a user's log as it was just written (never read
    // again by its path, which another folder may have taken since).
    std::optional<QStringList> lines;
    if (!m_notes.writable) {
        say(m_notes.writable.error() + notPrinted);
        return;
    }
    if (!m_notes.readOnly.isEmpty() || written) {
        lines = m_notes.lines;
    } else if (m_notes.kind == NotesKind::UserLog) {
        // Not there, or not written: what the box holds is printed below.
    } else if (isNotesLog(m_notes.kind)) {
        const auto read = qv::readOwnTextFile(m_notes.path, m_setup.site, qv::NotesLogBound);
        if (!read) {
            say(read.error() + notPrinted);
            return;
        }
        if (read.value())
            lines = qv::textLines(**read);
    } else {
        const auto read = qv::readTextLinesIfThere(m_notes.path, qv::NotesLogBound);
        if (!read) {
            say(read.error());
            return;
        }
        if (read.value())
            lines = *read.value();
    }
    // A file that is not there is no reason to print nothing while the box holds notes.
    if (!lines && !txtNotes->toPlainText().isEmpty())
        lines = txtNotes->toPlainText().split(u'\n');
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
    // A file the console may not write: no edit mends that. An unchanged text closes unwritten;
    // what was typed stays in the window until the user lets it go, knowing how to keep it.
    if (!changed() || !m_setup.prompter) {
        say(saved.status.error() + u"\r\rThe notes were not saved."_s);
        return true;
    }
    return m_setup.prompter->message(qv::PromptKind::Question, windowTitle(),
                                     saved.status.error() + u"\r\r"_s + NotesNotSavedQuestion,
                                     qv::PromptButtons::YesNo) == qv::AnswerYes;
}

bool frmAlert::logMayClose(bool ask)
{
    if (!m_notes.editable())
        return true; // shown as nothing, or read-only, and left alone
    bool gone = false;
    if (!m_notes.missingLog()) {
        if (ask) {
            if (!changed() || !m_setup.prompter)
                return true;
            gone = !m_notes.isThere();
            if (!gone) {
                const int answer = m_setup.prompter->message(
                    qv::PromptKind::Question, windowTitle(),
                    u"The notes were changed. Do you want to save them to "_s + m_notes.path + u"?"_s,
                    qv::PromptButtons::YesNoCancel);
                if (answer != qv::AnswerYes)
                    return answer == qv::AnswerNo;
            }
        }
        if (!gone) {
            const NotesFile::Saved saved = saveLog();
            if (!saved.gone)
                return closingAfter(saved);
            gone = true;
        }
    }
    // Not there: edits are offered to create it; an unchanged text has nothing to keep.
    if (!changed())
        return true;
    const Creation created = offerToCreateLog(gone);
    return created == Creation::Created || created == Creation::NotCreated;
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
