#pragma once

#include "common/Result.h"
#include "FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace qv {

// How the programs write below a network folder (NETDIR).
//
// Workstations create names in NETDIR and in the user folders below it, links among them, so
// every name there is outside input. A write below a network folder (create, replace, append,
// remove, move, make a folder) reaches its folder from the network folder one level at a time,
// each level found through the handle of the level above and opened without following a link,
// and then writes relative to that folder's handle (openat, renameat, unlinkat). A link put at a
// level meanwhile is never followed: a user folder, a thousand folder or Samples that is a link is
// never written through, whatever it leads to. The network folder itself, and the path to it, may
// be links (a mounted share).
//
// Every writer of the file layer (FileReplacement, the appends, the copies, the own-file rules,
// the removals below) goes through here, so the rule holds for a path however a caller built it.
// Outside every network folder the system finds a path as usual, links followed.
//
// Letter case: each level is found as resolvePath finds a component (the exact name when it is
// there, else the first entry named alike without regard to case), but through the handle.

// Makes netDir (stored or local form) a network folder of this process: what lies below it is
// written only as above. Each program does this when it reads its NETDIR; adding one again does
// nothing.
void addNetworkFolder(const QString& netDir);

// A program's NETDIR as the value of [MAIN] NETDIR in QVNET.INI gives it (StripNullAndColon),
// made a network folder of this process (addNetworkFolder). Every program reads its NETDIR so.
QString netDirSetting(const QString& iniValue);

// The network folder that path lies at or below (its clean absolute form, without a final '/'),
// or an empty text when it lies below none.
QString networkFolderOf(const QString& path);

// A link at path as every message names it: "a link to <target>". A link seen at a name may be
// gone again (or be no link any more) by the time where it leads is read; then it is "a link that
// was gone again a moment later, when where it led was read (something is changing it)", never
// "a link to " with nothing after it. Where a link's target is named, it is named through these.
QString linkKind(const QString& path);
// The same for the entry name of the folder open at fd, where it leads read through that folder
// and named as the link holds it (a relative target as it stands).
QString linkKindAt(int fd, const QByteArray& name);

// "<path> is a link to <target>", as every refusal of a link words it (see linkKind).
QString linkMessage(const QString& path);
QString linkMessageAt(int fd, const QByteArray& name, const QString& path);

// A folder (or a file) held open by its descriptor, closed when the handle goes.
class FolderHandle
{
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : m_fd(fd) {}
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // The descriptor, no longer closed by the handle.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// A folder opened for writing into it, or why it could not be.
struct WriteFolder
{
    FolderHandle handle; // open when status is ok
    QString path;        // the folder as spelt on disk, without a final '/'
    bool belowNetwork = false; // reached from a network folder level by level
    Status status;       // names the level and the reason when the folder is not open
    QString refusedAt;   // the level that is a link or no folder; empty when none is
    int error = 0;       // the system's error: ENOENT when a level does not exist, ELOOP when
                         // a level is a link, ENOTDIR when it is something else than a folder
};

// Opens the folder at path for writing into it; with create, missing levels below the network
// folder (or missing folders elsewhere) are made, each made level opened as any other.
WriteFolder openFolderForWriting(const QString& path, bool create = false);

// The same for the folder relative (a path of names) below the network folder networkFolder,
// whether or not networkFolder was added: for a step that must never leave NETDIR (emptying a
// user's folder).
WriteFolder openFolderBelow(const QString& networkFolder, const QString& relative, bool create = false);

// A name in a folder opened for writing.
struct WritePlace
{
    WriteFolder folder;
    QByteArray name; // the entry's name: as found without regard to case, or as given when none is
    QString path;    // folder.path + '/' + the name

    bool ok() const { return folder.status.ok(); }
    int dirFd() const { return folder.handle.fd(); }
    const Status& status() const { return folder.status; }
};

// The place of the last name of path, its folder opened for writing (see openFolderForWriting).
WritePlace placeForWriting(const QString& path, bool createFolders = false);

// The place of name in a folder already opened for writing, holding that folder's own handle (a
// duplicate of its descriptor): whatever is put at the folder's path meanwhile, the place names
// the very folder that was opened. name is found as placeForWriting finds it. A save that reads a
// file and writes it back, and the files beside it, takes every place from the one folder it
// opened, so that what it reads and what it writes are files of that one folder. A folder that
// did not open gives a place that did not either, with the folder's status.
WritePlace placeIn(const WriteFolder& folder, const QString& name);
// The same folder with a handle of its own (a duplicate of its descriptor), for a holder that
// outlives the caller's.
WriteFolder duplicateFolder(const WriteFolder& folder);

// The one rule of every save, append and cut-back of the programs, in every folder. What stands at
// the name is looked at before anything there is opened for writing (an open of a device can act
// on it):
// - nothing, or an ordinary file: that name is written;
// - a folder, a named pipe, a socket or a device: refused, named for what it is;
// - a symbolic link below a network folder: refused, "<path> is a link to <target>";
// - a symbolic link elsewhere (the program folder, the INI folder, a folder chosen in a dialog):
//   followed only when it, every link it leads through, and the ordinary file it leads to belong
//   to the account the program runs as (as the kernel's protected_symlinks lets a link in a shared
//   folder be followed), and the file is then replaced or appended to in the folder where it
//   stands. Any other link (another account's, one leading to another account's file, to nothing,
//   to what is no ordinary file) is refused, "<path> is a link to <target>; nothing was written,
//   as <why>.", so that no account can aim a save of another account's program at a file of its
//   choice, and no file is silenced by a link to /dev/null.
// Links in the path above the name are followed as the system follows them (a program folder
// reached through a link to a version folder). Nothing is written when the rule refuses.

// What a save does to the file at its name; a refusal is worded for it.
enum class WriteAct
{
    Replace, // "Cannot write <path>: it is a named pipe, not a file"
    Append,  // "Cannot append to <path>: ..."
    CutBack, // "Cannot cut <path> back to its old length: ..."
};

// Where a save writes, as the rule found it.
struct WriteTarget
{
    WritePlace place; // the name's own place, or that of the file an allowed link leads to
    Status status;    // the refusal; ok when the save may go on
    std::optional<FileIdentity> file; // the ordinary file that stood at place; nullopt when nothing did
    QString followed; // the link at the name that led to place; empty when the name was no link
    // For a link refused: "<path> is a link to <target>", and why it is not followed (empty below
    // a network folder, where no link is).
    QString link;
    QString why;

    bool ok() const { return status.ok(); }
};

// The rule at a place (see placeForWriting, placeIn), and at the path of a file.
WriteTarget judgeWriteTarget(WritePlace place, WriteAct act);
WriteTarget writeTarget(const QString& path, WriteAct act, bool createFolders = false);

// Opens for writing (flags such as O_WRONLY | O_APPEND) the ordinary file at name in the folder open
// at dirFd, and never anything else put there since it was looked at: the name is first opened as
// a path alone (O_PATH, which acts on nothing), looked at through that descriptor, and only then
// opened for writing through it. With expected, it must be that very file. -1 with errno set:
// ELOOP for a link at the name, ESTALE for anything but an ordinary file, or another file than
// expected.
int openOrdinaryFileForWriting(int dirFd, const QByteArray& name, int flags,
                               const std::optional<FileIdentity>& expected = std::nullopt);

// Removes the file (or link, as a name) at path through its folder's handle. A folder is not
// removed. With missingOk, nothing there is no failure.
Status removeFile(const QString& path, bool missingOk = false);
// Moves the file at from to the name to (rename: a file there is replaced), both through their
// folders' handles; what stands at to is judged by the rule of saves above.
Status moveFile(const QString& from, const QString& to);
// Makes the folder at path and the missing ones above it.
Status makeFolders(const QString& path);
// Removes the folder at path with all it holds, each level opened through the one above without
// following a link: a link inside goes as a name, whatever it leads to, and a link at path itself
// is removed as a name. Fails naming what could not be removed; what could be is gone.
Status removeTree(const QString& path);

// The entries of the folder open at fd, "." and ".." left out, in name order.
QList<QByteArray> folderEntries(int fd);

// The entry of the folder open at fd that name reaches, as resolvePath finds a component: the
// exact name when it is there (a link at it not followed), else the first entry, in name order,
// named alike without regard to case; nullopt when none is.
std::optional<QByteArray> findFolderEntry(int fd, const QString& name);

// Opens the folder name of the folder open at fd, without following a link at the name (a link
// there fails with ELOOP), or following it with followLink; -1 with errno set when it cannot.
int openFolderAt(int fd, const QByteArray& name, bool followLink = false);

} // namespace qv
