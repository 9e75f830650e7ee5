#pragma once

#include "NotesFile.h"
#include "common/Language.h"
#include "common/files/SaveTarget.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv {
class Prompter;
}

namespace corvanta {

// What the main window hands the notes window.
struct NotesSetup
{
    QString path; // NotesFilePath
    NotesKind kind = NotesKind::NewNotes;
    // The file opened in its folder, read through that folder's handle when the window loads (see
    // NotesFile::load): for a user's log, the place of PRNOTES.TXT in the user's folder as the
    // reading rule judged it. Unset, path is read in its folder (NETDIR's own notes files).
    std::shared_ptr<const qv::WritePlace> file;
    QString qvnetIniPath; // holds [MAIN] USERNAME for the stamp
    QString userName;     // the current user's name, for PRNOTES.TXT
    qv::Language language;
    qv::Prompter* prompter = nullptr;
    qv::SiteDatabases site; // the site's databases, which a printout to a file may not replace
    // For a user's log: whether the user's slot still holds the user whose log is shown (see
    // NotesFile::ownerStillHere).
    std::function<bool()> ownerStillHere;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The user-notes window: shows one notes file, on top of the other windows, without blocking
// the main window. The two logs are editable and written back on Close; the new notes are
// deleted on Close. The window keeps the path it loaded, whatever the main window chooses later.
// A file it shows but never writes back is shown read-only, and its status line says why. No
// typed note is dropped without a word: a log gone since it was shown is created again with the
// notes when the user agrees, and Print prints what the box holds when the file is not there.
class frmAlert : public QWidget
{
    Q_OBJECT

public:
    explicit frmAlert(NotesSetup setup, QWidget* parent = nullptr);

    QPlainTextEdit* txtNotes;
    QPushButton* cmdEntry;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;
    QLabel* Label1;
    QLabel* lblStatus; // the status line: why the file shown is read-only

    const QString& notesPath() const { return m_notes.path; }

    void cmdEntry_Click();
    void cmdPrint_Click();
    void cmdClose_Click();

protected:
    // Closing other than by Close (the frame, the main window's Close) asks before edits of a
    // log are lost (and, for a log that was missing, whether to create it), and leaves the
    // new-notes file in place.
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    // Writes the shown text back to the log; says nothing.
    NotesFile::Saved saveLog();
    // After a write of the log: the text as written, lines others added meanwhile included.
    NotesFile::Saved shownAfter(const NotesFile::Saved& saved);
    // The text differs from what the window loaded.
    bool changed() const;
    // What became of edits of a log that is not there (missing when the window opened, or gone
    // since), once offered to create it.
    enum class Creation
    {
        Created,    // written
        NotCreated, // the user said No, or the log may not be created (said)
        Cancelled,  // the user said Cancel
        Failed,     // the write failed (said); the window keeps the text
    };
    Creation offerToCreateLog(bool gone);
    // Whether the window may close after a write of the log; says what kept the log from being
    // written. False when the window must stay open: the text could not be written but may be later,
    // or it could never be written there and the user keeps the window to copy the notes.
    bool closingAfter(const NotesFile::Saved& saved);
    // What closing does with a log: one that is there is written back, after asking when ask is
    // set (a close other than by Close) and it was edited; edits of one that is not there are
    // offered to create it. False when the window stays open (Cancel, or a write that failed).
    bool logMayClose(bool ask);
    // An exclamation box titled with the window's caption.
    void say(const QString& text);

    NotesSetup m_setup;
    NotesFile m_notes;
    bool m_closing = false;
};

} // namespace corvanta
