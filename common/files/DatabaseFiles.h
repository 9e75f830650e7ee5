#pragma once

#include "common/Result.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

struct stat;

namespace qv {

class Prompter;

// SQLite opens a database's files itself: the database, and beside it the rollback journal
// ("<database>-journal"), and the write-ahead log and its index ("-wal", "-shm") of a database in
// that mode. Workstations write into the folders the databases lie in, so whatever stands at those
// names is outside input. These rules sit in SQLite's own file layer (its "open" and "stat"
// calls), so that they hold for every connection of the process, the Qt driver's included:
//
// - Nothing is waited on: every file is looked at without following a link before it is opened,
//   opened without waiting (O_NONBLOCK) and looked at again through the descriptor; anything but
//   an ordinary file is closed at once and the open fails, naming it ("<path>-journal is a named
//   pipe, not a file"). A database may be a symbolic link (a site links MASTER.MDB to a file
//   elsewhere) and is opened through it; a journal, a log or an index never is. SQLite opens a
//   database's folder to sync it: a folder is let through for that, read-only.
// - A journal left by a save cut short is played back only when it is an ordinary file with one
//   name, names no journal of several databases, and belongs to an account that may write the
//   database: its owner, the super-user, a member of its group when the file is group-writable or
//   an account its access list lets write, or anyone when it is world-writable. A journal beside a
//   database on which another process holds SQLite's write lock belongs to a save in progress, not
//   to one cut short: SQLite leaves it alone, and so do the rules.
// - A journal that does not fit the database, or that was written before the database's last save,
//   is never played back, whoever wrote it: played back, it would cut or lengthen the database to
//   a size it never had, write another file's pages into it, or mix an older state into a later
//   save. JournalJudgement.h holds that judgement.
// - A journal played back once, or set aside once while it could otherwise have been played back (a
//   second name of it removed since), is never played back again: the database remembers it, in its
//   own table (PastJournalsTable), by the random seed of its checksums and the page count its header
//   gives. It is looked up on a connection that reads the file as it holds it, taking no lock.
// - A journal this account may not open keeps the database unopened; the failure names the journal,
//   its owner and the system's reason.
// - A journal is opened only while it is the file the rules judged (device, inode and owner); one
//   that appeared where nothing stood (or where a file was set aside) is opened only when empty.
// - What is read of a journal to judge it is bounded by the database: its header, its last eight
//   bytes and what SQLite would play back of its records, at most as many as the database had
//   pages; a record in a hole ends them unread. A journal of an account that may not write the
//   database is judged by its owner alone.
// - The programs never keep a write-ahead log, so a "-wal" beside a database is never theirs.
// - Every other journal, every "-wal", and anything at those names that is no ordinary file is
//   renamed to "<name>.refused-<yyyyMMdd-HHmmss>" (a name SQLite never reads) before SQLite looks
//   for it, and the database is read as its last save left it; the program says so through its
//   notice channel (Notices.h), naming the file, what it is and what the database holds without it;
//   no notice asks that a file be put back. A journal of an account that may write the database
//   left by a save cut short after it had begun to write the database is said only once the
//   database has been checked whole (see takeCutShortSaves); another account's journal is no save
//   of this site, and is said as such. When the rename is refused (a folder with the sticky bit, of another
//   owner), the database is not opened and the failure says who may remove the file.

// Puts the rules into SQLite's file layer. Done once per process, before any database opens
// (Database does it before its first connection); later calls give the first one's outcome.
// Fails, saying why, when SQLite's file layer cannot take them.
Status installDatabaseFileRules();

// The bytes SQLite has read from the files of every database of this process (the databases and
// their journals) since the rules were put in place, through its own file layer: what a job costs
// a file server.
qint64 bytesReadFromDatabases();

// While one lives on a thread, every read SQLite makes from a database's files on that thread is
// told to it, with the bytes read, as it is made. A whole check reads nearly all of a file in one
// step of SQLite's own, so how far it has come is seen only here.
class DatabaseReadWatch
{
public:
    explicit DatabaseReadWatch(std::function<void(qint64 bytes)> onRead);
    ~DatabaseReadWatch();
    DatabaseReadWatch(const DatabaseReadWatch&) = delete;
    DatabaseReadWatch& operator=(const DatabaseReadWatch&) = delete;

    void read(qint64 bytes);

private:
    std::function<void(qint64)> m_onRead;
    DatabaseReadWatch* m_outer = nullptr;
};

// What the rules last refused on this thread since the last clear: "<path> is a named pipe, not
// a file", or the file they could not set aside. Empty when they refused nothing. Database puts it
// in place of SQLite's words, which name no file.
void clearDatabaseFileRefusal();
QString takeDatabaseFileRefusal();
bool hasDatabaseFileRefusal();

// A journal as the rules know it again: the random seed of its records' checksums, which SQLite draws
// anew for every journal, and the database's page count its first header gives; its size, and the
// change counter of its copy of the database's first page, when the rules found one; and the
// database's change counter when the journal was judged.
struct JournalMark
{
    quint32 nonce = 0;
    quint32 pages = 0;
    qint64 size = 0;
    std::optional<quint32> savedCounter;
    quint32 databaseCounter = 0;
};

// The table in which a database remembers the journals played back into it or set aside from it:
// Nonce, Pages, Journal_Size, Outcome ("played back", "set aside") and Noted (when).
inline constexpr char PastJournalsTable[] = "PastJournals";

// What a database remembers of a journal.
struct RememberedJournal
{
    QString outcome;
    QString noted; // "yyyy-MM-dd HH:mm:ss"
};

// A journal the rules let SQLite play back on this thread (Accepted: whether it was is for the
// caller to confirm: the journal gone, the database's change counter the one the journal saved), or
// one they set aside that may otherwise have been played back once put back (SetAside).
struct JournalEvent
{
    enum class Kind
    {
        Accepted,
        SetAside,
    };
    Kind kind = Kind::Accepted;
    QString database; // as SQLite named it
    quint64 device = 0; // the database's file when the journal was judged
    quint64 inode = 0;
    QString journal;
    JournalMark mark;
};
// The events of this thread since the last take.
std::vector<JournalEvent> takeJournalEvents();

// Notes the journal of the event in its database (PastJournalsTable), on a connection of its own
// that may write it, once: from then on the rules never play it back. Fails, saying why, when this
// account may not write the database, another file stands at its name by now, or the note cannot be
// written.
Status rememberJournal(const JournalEvent& event);

// Plays back the journal beside the database at path, which a read-only connection cannot: on a
// connection of its own that may write the database, under SQLite's locks and these rules, closed
// again at once. An account that may not write the database fails, naming the journal and the
// accounts that may complete it: "<database> cannot be read while <journal> lies beside it: a save
// cut short left that journal, which has to be played back into <database> first, and <account> may
// not write it. A program started by an account that may write <database> (its owner root or the
// super-user) plays it back." Once the journal is gone (played back, or set aside by the rules) it
// gives ok, also when the database then reads badly: the step that met the journal reads it again
// and says what it finds, naming the journal played back into it.
Status playBackJournal(const QString& path);

// Reads size bytes at offset of the database file at path (a link followed) into into, and what
// fstat says of the file into info (when given). Locks on a file belong to the process, and closing
// any descriptor of it drops them all, SQLite's included: a descriptor this process has open on the
// file is read through when there is one. false when the bytes cannot all be read.
bool readDatabaseBytes(const QString& path, qint64 offset, char* into, qint64 size, struct stat* info = nullptr);

// Whether the account may write the database at path: its owner, the super-user, a member of its
// group when it is group-writable (or one its access list lets write), or anyone when it is
// world-writable.
bool accountMayWrite(uid_t account, const QString& database);

// A journal of a save cut short that the rules set aside on this thread: the database it lay
// beside (as SQLite named it) and what the program says of it, "... A save was cut short;
// <database> may hold part of it.", to which the outcome of a whole check of the database is added
// before it is said. The database layer takes them after each statement, checks each database
// before anything is written to it, and gives the notice.
struct CutShortSave
{
    QString database;
    QString notice;
};
std::vector<CutShortSave> takeCutShortSaves();

// Whether the rules stand in the file layer that the Qt driver's connections use: a database
// that does not exist is opened read-only through the Qt driver, and the rules must have seen
// SQLite try to open it. Nothing is written, so no writable folder is needed. A Qt driver built
// with its own copy of SQLite fails this; the programs then refuse to start, since their databases
// would be opened without the rules.
Status checkDatabaseFileRules();

// What a program's main() does first: installs the notice channel (through prompter, with the
// program's title) and runs checkDatabaseFileRules(). When the check fails the failure is shown
// as a critical message and false is returned: the program ends with an error.
bool startWithDatabaseFileRules(Prompter& prompter, const QString& title);

// Before a new database file is renamed over the database at path: the side files of the old one
// must not be played back into, or kept beside, the new one. An ordinary journal is removed; a
// "-wal" and anything at either name that is no ordinary file is set aside as the rules do (and
// said). Fails, naming the file, when something there can be neither removed nor set aside.
Status clearSideFiles(const QString& path);

// Removes a file the program made for itself (a database built aside) with its journal, neither
// followed through a link nor waited on: only an ordinary file is removed at either name, anything
// else stays.
void removeBuiltFile(const QString& path);

} // namespace qv
