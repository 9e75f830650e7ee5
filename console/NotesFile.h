#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/files/FileIdentity.h"
#include "common/files/FolderWalk.h"
#include "common/files/SiteDatabases.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

// Shown, greyed, in the empty box of a notes file that does not exist; never part of the notes.
inline const QString NoNotesText = QStringLiteral("No user notes have been written yet.");

// How much of a notes file the window lays out, whatever the file holds: laying out one line of
// megabytes, or a million lines, would freeze the console for minutes. A line is shown up to
// NotesLineShown characters (some fifty lines of the window), and of a file with more than
// NotesLinesShown lines or qv::NotesLogPartShown bytes the newest lines within both are shown.
// A file not shown whole is shown read-only, its status line saying why.
inline constexpr qsizetype NotesLineShown = 4000;
inline constexpr qsizetype NotesLinesShown = 20000;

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
    // Why a file that is shown is never written back, as the window's status line says it; empty
    // when nothing keeps a log from being written. A log reached through a user folder or
    // thousand folder that is a link is read where the link leads and never written through it; a
    // notes file over the notes bound shows its newest part, as much as NotesLogPartShown ("<path>
    // is 70 MB, more than the 64 MB a notes log may hold here; it is shown read-only. Move its older
    // part aside to add notes."); one not shown whole (see NotesLineShown) says which part is shown.
    // The part shown passes the checks of a whole log: one holding a NUL byte shows nothing and
    // makes writable fail, naming the file.
    QString readOnly;
    QStringList lines; // the file's lines as shown (the newest part, long lines cut, when read-only)
    QByteArray bytes;  // the file's content as loaded
    QString text;      // the lines joined by '\n', trailing blanks and line ends removed; empty for a
                       // file that does not exist
    // For a user's log: whether the user's slot still holds the user the log was opened for. A
    // user's log that is not there is created only while it does; unset, it is taken to.
    std::function<bool()> ownerStillHere;
    // The folder the file was read from; a user's log is written back only into that folder.
    std::optional<qv::FileIdentity> folderIdentity;

    // The one reader of a notes file: the file at place, read through its folder's handle. A user's
    // log is read at the place of PRNOTES.TXT in the user's folder as the reading rule judged it
    // (qv::userFilePlace on qv::userFolderToRead), never at a path looked up again.
    static NotesFile load(const qv::WritePlace& place, NotesKind kind, const qv::SiteDatabases& site);
    // NETDIR's own notes files (NOTES.LOG, QVNOTES.TXT) read in the folder of path.
    static NotesFile load(const QString& path, NotesKind kind, const qv::SiteDatabases& site);

    // A log the window may write: shown, and kept from writing by nothing.
    bool editable() const { return isNotesLog(kind) && writable.ok() && readOnly.isEmpty(); }
    // A log that was not there when the window opened: edits of it are written only when the
    // user agrees to create it.
    bool missingLog() const { return editable() && !existed; }
    // Whether something stands at the file's name now.
    bool isThere() const;

    // What a write-back of a log did.
    struct Saved
    {
        qv::Status status;
        // The file was refused before anything was written, and no edit can mend that: a link, a
        // named pipe or a folder at the name, one of the site's databases, or a file holding a NUL
        // byte, which no notes file holds.
        bool refused = false;
        // The log that was loaded is no longer there (nor, perhaps, its folder): nothing was
        // written; it is created again only when the user agrees (createLog).
        bool gone = false;
        // createLog refused to create the log (see creationRefusal), and the status says so whole.
        bool notCreated = false;
    };

    // Writes text back to a log that existed when it was loaded and still does: its lines, each
    // ending with CR LF, followed by the lines that others added to the file since it was loaded.
    // A log no longer there is not created: the result says it is gone and nothing is written.
    // Workstations write NETDIR and the user folders, so the log is a file of the console's own
    // there (see OwnFiles.h): its folder is opened once, and the log is read back and replaced
    // through that folder without following a link; what the file may not be (over the notes
    // bound too) is refused and named. Afterwards the loaded state and the text are what was
    // written. Refused for a file the window does not write (see editable).
    Saved saveLog(const QString& editedText, const qv::SiteDatabases& site);

    // Creates a log that is not there, by the rules of saveLog: the text, followed by every line
    // written to the file since (a deletion's note appended to QVNOTES.TXT meanwhile creates it).
    // A user's log is created only while creationRefusal() lets it.
    Saved createLog(const QString& editedText, const qv::SiteDatabases& site);
    // Why a log that is not there may not be created now: a user's log only while the user's folder
    // is there ("<folder> no longer exists; the notes were not saved.") and its slot still holds the
    // user ("The user of <folder> was deleted while the notes were shown; the notes were not
    // saved.": a deletion empties the folder and leaves it); ok otherwise.
    qv::Status creationRefusal() const;

    // Deletes the new-notes file NOTES.LOG, but only when it still holds what was loaded (notes
    // that arrived meanwhile keep it, and so does a file over the notes bound, shown only in
    // part). Returns whether it was deleted.
    bool deleteNewNotes() const;

private:
    Saved writeLog(const QString& editedText, bool create, const qv::SiteDatabases& site);
};

// What the window asks when the notes typed into it cannot be saved where they were read from
// (the file or its folder refused since): No keeps the window open with them.
inline const QString NotesNotSavedQuestion = QStringLiteral(
    "The notes were not saved. To keep what you typed, answer No: the window stays open with it, so that you "
    "can copy it (Ctrl+A, then Ctrl+C) and paste it where it belongs.\r\rClose the window without the notes?");

// The question asked before a log that was missing when the window opened is created with the
// notes typed into it, and the one asked when the log has gone since.
QString createLogQuestion(const QString& path);
QString recreateLogQuestion(const QString& path);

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
