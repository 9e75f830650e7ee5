#pragma once

#include "FileIdentity.h"
#include "FolderWalk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qv {

// Placeholder last names of free slots begin with this.
inline const QString FreeSlotPrefix = QStringLiteral("z-");
bool isFreeSlotName(const QString& lastName);

// "QV" + six digits + ".DIR" (letters in any case), nothing else: the only Sub_Dir from which a
// path may be built.
bool isValidSubDir(const QString& subDir);

// The user number: characters 3 to 8 of Sub_Dir read as a decimal number up to the first
// non-digit; 0 when the first of them is no digit.
int userNumberOfSubDir(const QString& subDir);

// "QV" + n in six digits + ".DIR", and the free slot's User_Id "QV" + n in six digits.
QString subDirForNumber(int userNumber);
QString freeSlotUserId(int userNumber);

// The folder relative to NETDIR in the system's stored form: Sub_Dir itself up to user 1000,
// "001000\QV001001.DIR" from 1001 on. No trailing separator.
QString UserDirPath(const QString& subDir);

// The full local path of a user's folder as the writers take it: netDir (ending with '/') +
// UserDirPath with '/' separators, resolved without regard to case. nullopt when subDir is not of
// the valid form, or when the folder, its links followed, lies outside NETDIR. Readers do not use
// it: they read a linked folder wherever it leads, through UserFolderToRead below.
std::optional<QString> userFolder(const QString& netDir, const QString& subDir);

// ---- Reading a user's folder
//
// A reader (a log list, a report, a loader, a window that shows a user's files) reads the folder
// of a user wherever it leads: a user folder or thousand folder that is a symbolic link, to
// another disk for instance, is read as what it leads to. Its path is still built only from a
// Sub_Dir of the valid form (isValidSubDir), so nothing but the link at that name can steer it.
//
// One exception keeps a user's days from being read as another's: a path that passes through a
// link (at the user folder or at its thousand folder) and so reaches NETDIR itself, a thousand
// folder, or a folder that another user's path of the network also reaches (the same device and
// inode; every QVnnnnnn.DIR at its place in NETDIR and in the thousand folders counts), is read
// for no user. A folder reached without any link is always its own user's. Writers never follow
// these links; this is the reading side only.
//
// The rule is decided on the folder that is then read, not on a path looked up again: from a
// handle on NETDIR the thousand folder and the user folder are each opened without following a
// link; only where a link stands is it opened following the link, and the folder so opened is
// compared (device and inode) with NETDIR, the thousand folders and every user folder as they are
// at that moment. The user's files are then listed and read through that folder's handle
// (listUserLogs, openUserLog in LogFiles.h), so that a folder swapped for a link after the check
// is never read for this user.
//
// How to use it:
//   - one user (a window's current user), for one user action:
//         const qv::UserFolderToRead read = qv::userFolderToRead(netDir, subDir);
//         if (read.use == qv::UserFolderUse::Own) list and read through read (its handle);
//         else if (read.use == qv::UserFolderUse::ReadForNoUser) show(read.refusal);
//         else /* NotAFolderName */ show your own "not a user folder name" message;
//     An ordinary site has no links, and this costs opening the one or two levels of the path;
//     only a path through a link makes it look at the whole network.
//   - many users in one job or report: build qv::UserFolders once from NETDIR (it holds NETDIR
//     open) and open each user's folder in turn (toRead(subDir) or toRead(userNumber)), done with
//     one before the next: a reading thread holds at most one user folder open, and none between
//     two user actions.
//   - a report that lists every user before it reads them: note each folder's identity when
//     listing, open it again when reading, and name that user's logs as changed while read when
//     the identity differs (sameFolder).
//   - show refusal as it stands wherever the program lists its problems (a job's report, a
//     report's user row, a message box); it names the path, where it leads and whose that is.

enum class UserFolderUse
{
    Own,            // read folder: the user's own (it may be missing: nothing to read then)
    NotAFolderName, // Sub_Dir is not "QV" + six digits + ".DIR": no path is built
    ReadForNoUser,  // its path leads through a link to NETDIR, a thousand folder or another
                    // user's folder, or a level of it stood there and could not be opened as it
                    // was looked at: nothing is read, refusal says why
};

// How an opening of a user's folder found its thousand folder.
enum class ThousandSeen
{
    NotInOne, // the user's folder lies in NETDIR itself (users up to 1000)
    Missing,  // nothing stood at its name
    Folder,   // a folder (or a link to a folder elsewhere), read through
    Refused,  // read for no user: a link to another place of the network, or a level that could not be opened
};

// A user's folder opened for reading, or why none is.
struct UserFolderToRead
{
    UserFolderUse use = UserFolderUse::NotAFolderName;
    // Own: NETDIR + UserDirPath with '/' separators, each level as spelt on disk when found
    // without regard to case, no trailing separator; empty otherwise, and when no NETDIR is given.
    // It names the folder in messages; nothing is read by it.
    QString folder;
    // Own: whether a folder stands there (a link followed) and is open in handle; a reader of a
    // missing folder finds nothing and need not look.
    bool exists = false;
    // ReadForNoUser: "<link> leads to <where>, <whose that is>: it is read for no user." (the
    // user's folder named at the end when the link is its thousand folder); for a level that stood
    // there and could not be opened, "<level> changed while it was opened: it is read for no
    // user." or "Cannot open <level>: <the system's reason>; it is read for no user."; empty
    // otherwise.
    QString refusal;
    // ReadForNoUser because of its thousand folder (every user folder in it is read for no user
    // alike): the refusal said of the thousand folder alone ("<thousand> leads to <where>: it is
    // read for no user."); empty when the user folder itself is refused, and otherwise.
    QString thousandRefusal;
    // From user 1001 on: the thousand folder this opening read through (or would have), as it
    // found it; a job compares its openings of one thousand folder to tell one that changed while
    // it ran (see ThousandLooks). NotInOne for a user in NETDIR itself and a Sub_Dir of no valid form.
    ThousandSeen thousandSeen = ThousandSeen::NotInOne;
    FileIdentity thousandIdentity; // Folder: the folder's device and inode (a link followed)
    // Own and exists: the folder, open; every file of the user is listed and read through it.
    FolderHandle handle;
    // Own and exists: the folder's device and inode.
    FileIdentity identity;

    bool readable() const { return use == UserFolderUse::Own; }
    int fd() const { return handle.fd(); }
    // Whether other is open on the same folder as this (both exist, same device and inode).
    bool sameFolder(const UserFolderToRead& other) const
    {
        return exists && other.exists && identity == other.identity;
    }
};

// The folder of one user, opened for reading by the rule above.
UserFolderToRead userFolderToRead(const QString& netDir, const QString& subDir);

// The moments inside the opening of one level of a user's path (its thousand folder or the user
// folder) between which what a workstation does at the level's name matters: something stands at
// the name and is about to be opened without following a link (Looked); that open failed, before
// the name is looked at again for a link (NotOpened); and no folder was opened by that look (nor
// by following the link found), before the name is looked at once more to tell why (NotFollowed).
// A level that stood there and then cannot be opened as it was looked at (swapped for a link and
// back, a folder the account may not open) is read for no user, said; only a name where nothing
// stands, what is no folder and no link (a file), or the same link leading nowhere, is a missing
// folder.
enum class LevelStep
{
    Looked,
    NotOpened,
    NotFollowed,
};
// Called with the step and the level's path, so that a test can change the network there; the
// programs leave it empty.
using LevelStepHook = std::function<void(LevelStep step, const QString& levelPath)>;

// The file name of a user's folder opened for reading, as a place in that very folder: the entry
// found as spelt, else without regard to letter case, through the folder's handle, never a path
// looked up again. A reader of a user's file other than a log (LAST.INI, PRNOTES.TXT) reads through
// it (readOwnTextFile in OwnFiles.h, which refuses a link at the name). For reading only: the folder
// may have been reached through a link, and writers reach a user's folder by their own rule. A
// folder that is missing gives a place whose status is ENOENT (nothing to read); one read for no
// user or of no valid name gives its refusal.
WritePlace userFilePlace(const UserFolderToRead& folder, const QString& name);

// The user folders of one network, each opened for reading by the rule above as it is asked for.
// An ordinary site pays the opening of one or two levels per user. Where a link stands, the network
// is looked at (every thousand folder and user folder followed to where it leads) once, and that
// look answers for the next links met while NETDIR and the thousand folders list the same folders,
// so that a site whose user folders all lead to another disk pays one listing of NETDIR and the
// thousand folders per user, not a look at the whole network. One thread uses a UserFolders at a
// time: each reading thread makes its own.
class UserFolders
{
public:
    // netDir as stored or local ('\' or '/', with or without the trailing separator); step, when
    // given, is reached inside the opening of each level (tests only).
    explicit UserFolders(const QString& netDir, LevelStepHook step = {});
    ~UserFolders();
    UserFolders(UserFolders&&) noexcept;
    UserFolders& operator=(UserFolders&&) noexcept;
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    UserFolderToRead toRead(const QString& subDir) const;
    UserFolderToRead toRead(int userNumber) const { return toRead(subDirForNumber(userNumber)); }

    // The thousand folders that stand in NETDIR now, by their number (1000, 2000, ...), each as an
    // opening of a user's folder in it would find it (a folder, with the device and inode of the
    // folder it is or leads to, or read for no user): what a job notes at its start, so that a
    // thousand folder renamed away before the job's first opening of it is seen to have changed.
    std::map<int, std::pair<ThousandSeen, FileIdentity>> thousandFoldersNow() const;
    // The path of the thousand folder of that number (1000, 2000, ...) in NETDIR, for messages.
    QString thousandPath(int thousand) const;

private:
    struct Network;
    std::unique_ptr<Network> m_network;
};

// ---- A folder read in several passes
//
// A job or report that reads the users' folders in more than one pass (Tessaron's alert and
// activity passes; Vexlor's All Users, which lists every user before it reads them) judges each
// user's folder once, in its first pass, and holds none open between passes (a site has
// thousands): the first pass notes what it found (FolderJudgement), and every later pass opens the
// folder again and reads it only while it is the folder judged (the same device and inode). A
// folder that is then another, gone, come since, or that cannot be opened as judged is not read
// in that pass, and the caller names it with what was not read, never leaving the user silently
// empty. A folder missing in every pass is no change (users without a folder yet are ordinary),
// and a folder read for no user in the first pass stays so for the whole job, whatever a later
// pass finds.

// What the first pass found of a user's folder.
struct FolderJudgement
{
    UserFolderUse use = UserFolderUse::NotAFolderName;
    QString folder; // Own: the folder's path, whether it exists or not
    bool exists = false;
    FileIdentity identity; // when it exists
    QString refusal;       // ReadForNoUser: why, as it was said then
};
FolderJudgement judgementOf(const UserFolderToRead& read);

// How a later pass found the folder against the judgement of the first.
enum class FolderChange
{
    None,       // the folder judged (or none either time, or read for no user then)
    Another,    // another folder stands there now
    Gone,       // the folder judged is no longer there
    Come,       // none stood there then, one does now
    NowRefused, // there now is a link to another place of the network, or a level that cannot be opened
};

struct UserFolderAgain
{
    // Readable and open only when change is None and the folder judged stands there; read for no
    // user, with the first pass's refusal, when the first pass read it for no user.
    UserFolderToRead read;
    FolderChange change = FolderChange::None;
    // What stands there instead, for the caller's message (which names the folder and what was
    // not read): "it is now another folder", "it is no longer there", "it was not there when it
    // was first opened", or the refusal met now; empty for no change.
    QString how;
    // The user's folder for the message: as opened now, else as the first pass named it.
    QString folder;
};

// Compares the folder opened again (now) with the judgement of the first pass.
UserFolderAgain againAsJudged(UserFolderToRead now, const FolderJudgement& judged);

// The openings of one thousand folder during a job, in order, its state at the job's start
// (UserFolders::thousandFoldersNow) first: whether it changed while the job ran. One that stood
// there as one folder throughout, or was read for no user throughout, is unchanged; one that was not
// there and then came as a folder (the first user of a new thousand logging in) came and is not
// changed; any other (renamed away, put back, swapped for a link or for another folder) changed.
class ThousandLooks
{
public:
    void seen(ThousandSeen how, const FileIdentity& identity = {});
    bool changed() const { return m_changes > 1 || (m_changes == 1 && !m_came); }

private:
    std::optional<std::pair<ThousandSeen, FileIdentity>> m_last;
    int m_changes = 0;
    bool m_came = false; // its first change was from nothing to a folder
};

// ---- Words about users' folders
//
// What a program says of users whose folders it did not read whole is said in one wording by
// Tessaron's closing box, the command-line loader and Vexlor's All Users report: what a link leads
// to and what could not be opened (the refusals above), how a later opening found a folder
// (againAsJudged: no longer there, another folder, not there at first, now refused), and the
// sentences below, which name the folder, who read it (reader: "the job", "the report") and what
// was not read.

// "<folder> changed while <reader> read it (<how>): <notRead>."
QString folderChangedWords(const QString& folder, const QString& reader, const QString& how, const QString& notRead);

// "<folder> appeared while <reader> ran: <notRead>." (a new user's first login, a folder put back,
// logs put in).
QString folderAppearedWords(const QString& folder, const QString& reader, const QString& notRead);

// How the users named after a thousand folder are ordered: by number, or those with days in the
// history first (then by number).
enum class RosterOrder
{
    ByNumber,
    HistoryFirst,
};

// A thousand folder whose users were not read, named once: its refusal (when it was read for no
// user), that it changed while reader read it (changed), then the roster's users whose folders lie
// in it and were not read, the first few, in order; never the slot numbers no roster holds. users
// is nullopt when the user database could not be read. thousand is the folder's path.
QString thousandFolderWords(const QString& refusal, const QString& thousand, const QString& reader, bool changed,
                            const std::optional<QList<int>>& users, RosterOrder order);

// What emptying a user's folder did.
struct UserFolderEmptying
{
    QString folder;    // NETDIR + UserDirPath with '/' separators (as spelt on disk when found);
                       // empty for a Sub_Dir of no valid form
    QString refusedAt; // the level that kept the folder from being emptied: the folder or its thousand folder
    QString refusal;   // why, naming refusedAt ("<path> is a link to <target>"); empty when nothing kept it
    int deleted = 0;
    QStringList kept; // files that could not be deleted, each with the system's reason
    bool missing = false; // no folder stands at its name (never used, renamed away, a disk not mounted)
};

// Deletes the files of a user's folder: ordinary files, hidden ones too, and links to ordinary
// files, which go as names (what they lead to keeps its bytes). Sub-folders, links to folders and
// named pipes stay. Only NETDIR's own folder of the user is emptied: it is reached from NETDIR one
// level at a time (the thousand folder, then QV<n>.DIR), each level opened without following a
// link, and every name is removed relative to the folder so opened, so that a level swapped for a
// link meanwhile is never followed. A link at any level below NETDIR leaves the folder as it is and
// refusal says where the link leads. A missing folder, something else than a folder at its name,
// or a Sub_Dir not of the valid form deletes nothing.
UserFolderEmptying emptyUserFolder(const QString& netDir, const QString& subDir);

namespace test {

// While it lives, step is called with the folder's path each time the rule above has judged a
// user's folder its user's own and opened it, before anything of it is read: a test swaps the
// folder for a link there. For tests.
class AfterUserFolderJudged
{
public:
    explicit AfterUserFolderJudged(std::function<void(const QString& folder)> step);
    ~AfterUserFolderJudged();
    AfterUserFolderJudged(const AfterUserFolderJudged&) = delete;
    AfterUserFolderJudged& operator=(const AfterUserFolderJudged&) = delete;
};

} // namespace test

} // namespace qv
