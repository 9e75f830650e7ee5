#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

namespace corvanta {

// The three notes files: NETDIR's NOTES.LOG (new notes from the workstations), NETDIR's
// QVNOTES.TXT (the log of all users) and a user folder's PRNOTES.TXT (one user's log). The kind
// is the one the main window asked for; the letter case of the file found on disk says nothing.
enum class NotesKind
{
    NewNotes,
    AllUsersLog,
    UserLog,
};
inline bool isNotesLog(NotesKind kind)
{
    return kind != NotesKind::NewNotes;
}

inline const QString NoNotesText = QStringLiteral("No user notes have been written yet.");

// A notes file as the window loaded it: what it shows, and what the file held then, so that
// closing can tell what others changed meanwhile.
struct NotesFile
{
    QString path;
    NotesKind kind = NotesKind::NewNotes;
    bool existed = false;
    // Whether a log may be written back, and why not, said when the window opens: the window
    // shows a log only where it could write it back (see OwnFiles.h), so a link, a named pipe, a
    // folder, one of the site's databases, a file holding a NUL byte or one that cannot be read is
    // shown as nothing and left as it is. Always ok for new notes.
    qv::Status writable;
    QStringList lines; // the file's lines as loaded
    QByteArray bytes;  // the file's content as loaded
    QString text;      // the lines joined by '\n', trailing blanks and line ends removed

    static NotesFile load(const QString& path, NotesKind kind, const qv::SiteDatabases& site);

    // A log that was not there when the window opened: edits of it are written only when the
    // user agrees to create it.
    bool missingLog() const { return isNotesLog(kind) && !existed && writable.ok(); }

    // What a write-back of a log did.
    struct Saved
    {
        qv::Status status;
        // The file was refused before anything was written, and no edit can mend that: a link, a
        // named pipe or a folder at the name, one of the site's databases, or a file holding a NUL
        // byte, which no notes file holds.
        bool refused = false;
    };

    // Writes text back to a log that existed when it was loaded and still does (a missing log is
    // not created): its lines, each ending with CR LF, followed by the lines that others added to
    // the file since it was loaded. Workstations write NETDIR and the user folders, so the log is
    // a file of the console's own there (see OwnFiles.h): it is read back and replaced without
    // following a link, and what the file may not be is refused and named. Afterwards the loaded
    // state and the text are what was written. Does nothing for new notes.
    Saved saveLog(const QString& editedText, const qv::SiteDatabases& site);

    // Creates a log that was missing when it was loaded, by the rules of saveLog: the text less
    // its opening line when that is NoNotesText (what the window showed in place of the missing
    // log), followed by every line written to the file since (a deletion's note appended to
    // QVNOTES.TXT meanwhile creates it).
    Saved createLog(const QString& editedText, const qv::SiteDatabases& site);

    // Deletes the new-notes file NOTES.LOG, but only when it still holds what was loaded (notes
    // that arrived meanwhile keep it). Returns whether it was deleted.
    bool deleteNewNotes() const;

private:
    Saved writeLog(const QString& editedText, bool create, const qv::SiteDatabases& site);
};

// The question asked before a log that was missing is created with the notes typed into it.
QString createLogQuestion(const QString& path);

// "mm-dd-yy hh:mm -- " and the user name.
QString notesStampLine(const QDateTime& now, const QString& userName);

// A printed line cut by characters (not by words) into chunks narrower than widthLimit; a line
// no wider than the limit stays whole.
QStringList wrapPrintLine(const QString& line, int widthLimit,
                          const std::function<int(const QString&)>& width);

// Prints the lines of a notes file: a blank line, the title, the printing date, a blank line,
// each line indented by four blanks and wrapped at the page width less the width of twenty
// capital Z, a blank line and "End of printout.". Into a PDF file it prints through a checked
// replacement of the file, as every printout does: a printout that fails leaves an earlier file as
// it was. Fails, naming the printer or the file, when the printout cannot be made.
qv::Status printNotes(QPagedPaintDevice& printer, const QString& title, const QStringList& lines,
                      const QDateTime& now);

// The window's caption for a notes file; userName is the current user's name for PRNOTES.TXT.
QString notesCaption(NotesKind kind, const QString& userName, const qv::Language& language);

} // namespace corvanta
