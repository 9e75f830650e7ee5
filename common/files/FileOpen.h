#pragma once

#include "common/Result.h"

#include <QString>
#include <cerrno>

class QFile;

namespace qv {

// What stands at a name when it is no ordinary file, as messages word it: "a folder", "a named
// pipe, not a file", "a device, not a file", "a socket, not a file"; empty for an ordinary file.
// mode is a stat() st_mode. Messages read "Cannot read <path>: it is a folder" or "<path> is a
// folder".
QString notAFileKind(unsigned mode);

// What stands at a name, as every reader judges it before it opens the name: an ordinary file
// (error 0), nothing at all (ENOENT), or something a reader refuses, with why in the words that
// follow "Cannot read <path>: ": "it is a folder", "it is a named pipe, not a file", "it is a link
// to <target>, which leads nowhere", "it is a link to /dev/zero, which is a device, not a file",
// "Permission denied". A link that leads nowhere is not "nothing": something stands at the name,
// and a caller that kept its default over it would hide it.
struct NameLook
{
    int error = 0;  // 0: an ordinary file; ENOENT: nothing at the name; ELOOP: a link not read
                    // through (refused, or leading nowhere); EISDIR: a folder; EINVAL: something
                    // else that is no file; else the system's error
    QString why;    // empty for an ordinary file and for nothing at the name
    QString path;   // the name looked at (by lookAtName: resolved without regard to case)

    bool file() const { return error == 0; }
    bool nothing() const { return error == ENOENT; }
    // "Cannot read <path>: <why>", as a reader refuses what stands there.
    QString refusal() const;
    // What stands there, said of a name that is looked at and not read (a marker): "<path> is a
    // folder", "<path> is a link to <target>, which leads nowhere", "<path>: Permission denied".
    QString said() const;
};

// Where a reader reads through a link at the name.
enum class LinkAtName
{
    Follow,  // read where it leads (an ordinary file only)
    Refuse,  // never
    RefuseBelowNetwork, // never: the name lies below a network folder, whose files a workstation
                        // can make links of (said so in why)
};

// Looks at the entry name of the folder open at dirFd (AT_FDCWD: name is a path) without opening
// anything.
NameLook lookAtNameAt(int dirFd, const QByteArray& name, LinkAtName link);
// The same for path (resolved without regard to letter case), as the path readers read it: a link
// at a name below a network folder (see FolderWalk.h) is refused, anywhere else followed. A marker
// whose presence is its whole meaning is judged so, and a folder or pipe at its name said too.
NameLook lookAtName(const QString& path);
// The same, a link at the name read as link says (a site database may be a link, see Database.h).
NameLook lookAtName(const QString& path, LinkAtName link);
// As lookAtName, and a file is opened for reading and closed again (nothing of it read), so that
// one the account may not read is refused too: for a file that another step reads later and that
// is chosen now (a logo).
NameLook lookAtNameToRead(const QString& path);

// An existing file opened for reading, or why it could not be.
struct OpenedFile
{
    int fd = -1;   // blocking again once open; the caller closes it
    int error = 0; // as NameLook's: ENOENT only when nothing at all stands at the name; else the
                   // system's error number when the open failed; 0 when open
    Status status; // names the path and the reason when fd is -1
    QString why;   // the reason alone, as NameLook gives it
};

// Opens the file at path (as given; callers resolve letter case) for reading. Workstations can put
// a named pipe, a device or a link where a file is expected, and an ordinary open of a pipe waits
// for a writer that may never come: what stands at the name is looked at first (lookAtNameAt) and
// only an ordinary file is opened, without waiting (O_NONBLOCK), and then looked at again through
// the open descriptor (fstat), so that nothing swapped in between is read. Anything else is refused
// in the look's words, "Cannot read <path>: it is a named pipe, not a file"; a device is never
// opened. With followLink false a symbolic link at the name is refused as well; with it true, a
// link is followed only outside every network folder (below one it is refused, see lookAtName).
OpenedFile openFileForReading(const QString& path, bool followLink = true);
// The same for the entry name of the folder open at dirFd (AT_FDCWD: name is a path), path naming
// it in messages; a link at the name followed only with followLink.
OpenedFile openFileForReadingAt(int dirFd, const QByteArray& name, const QString& path, bool followLink);

// The same for a look into one of the site's database files (its header, its state), which may be
// a link wherever it lies (see Database.h): a link at the name is followed. The file is opened on
// the descriptor (file then owns it). On failure file stays closed and *error, when given, gets
// the system's error number.
Status openForReading(QFile& file, const QString& path, int* error = nullptr);

} // namespace qv
