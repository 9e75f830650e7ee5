#pragma once

#include "common/Result.h"
#include "FolderWalk.h"
#include "ReadBounds.h"
#include "SiteDatabases.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;

namespace qv {

// Files a program writes, rewrites or appends to on its own, with no dialog where the user chose
// them, in NETDIR or a user folder: settings, notes, stamps, markers, previews. Workstations
// create names in those folders (symbolic and hard links, named pipes, folders), so every name
// there is outside input. Such a file is never written through a symbolic link; nothing is read
// from or written to what is not an ordinary file; and no write lands on one of the site's
// databases. A refusal names the file and changes nothing on disk.
//
// A link is refused, not replaced: these writers mostly read the old file first, so a copy in the
// link's place would carry the content of whatever it led to, and a site that links on purpose
// would silently lose the link. Paths are resolved without regard to letter case.

// A save that reads a file and writes it back (LAST.INI, a notes log), and the files beside it
// that the same save writes (QVSETUP.DEF), opens their folder once (openFolderForWriting) and
// takes the place of each file from that one folder (placeIn): every function below that takes a
// WritePlace reads or writes through the place's folder handle, so that a folder renamed aside and
// replaced by a link (to NETDIR, to another user's folder) between the read and the write is never
// read for the save, and what is written is made from what that folder held. The forms that take a
// path open the file's folder for each call.

// Why the program may not write the file at path on its own; ok when nothing is there, or an
// ordinary file that is none of the site's databases. The name is looked at without following a
// link there: "<path> is a link to <target>", "<path> is a folder", "<path> is a named pipe, not a
// file", "<path> is the site's user database".
Status checkOwnFile(const QString& path, const SiteDatabases& site);
Status checkOwnFile(const WritePlace& place, const SiteDatabases& site);

// Replaces the file whole (see FileReplacement) once checkOwnFile lets it. The name itself gets the
// new file: a link put there meanwhile is replaced, never followed, and a name hard-linked to
// another file is parted from it, the other file keeping its bytes.
Status replaceOwnFile(const QString& path, QByteArrayView bytes, const SiteDatabases& site);
Status replaceOwnFile(const WritePlace& place, QByteArrayView bytes, const SiteDatabases& site);
// The same, the content streamed into a device by write (see writeFileWith).
Status writeOwnFileWith(const QString& path, const SiteDatabases& site,
                        const std::function<Status(QIODevice&)>& write);
Status writeOwnFileWith(const WritePlace& place, const SiteDatabases& site,
                        const std::function<Status(QIODevice&)>& write);
// The lines in windows-1252, each ending with CR LF (see writeTextLines).
Status writeOwnTextLines(const QString& path, const QStringList& lines, const SiteDatabases& site);
Status writeOwnTextLines(const WritePlace& place, const QStringList& lines, const SiteDatabases& site);

// Appends bytes, creating the file when missing (see appendFileBytes), once checkOwnFile lets it.
// The file is opened without following a link and looked at again through the open descriptor,
// so that nothing put at the name in between is written to. The size of the file so opened (not
// of whatever the path names) is looked at first: a file that holds more than bound, or would
// with the bytes added, is refused and left as it is, "<path> is 12 GB, more than the 64 MB a
// notes log may hold here; nothing was added to it.", so that no append grows a file past what
// its readers read.
Status appendOwnFile(const QString& path, QByteArrayView bytes, const SiteDatabases& site, const ReadBound& bound);
Status appendOwnFile(const WritePlace& place, QByteArrayView bytes, const SiteDatabases& site,
                     const ReadBound& bound);
// The lines in windows-1252, each ending with CR LF (see appendTextLines).
Status appendOwnTextLines(const QString& path, const QStringList& lines, const SiteDatabases& site,
                          const ReadBound& bound);
Status appendOwnTextLines(const WritePlace& place, const QStringList& lines, const SiteDatabases& site,
                          const ReadBound& bound);

// Where a file of the program's own stood before an append to it, so that a later step of the same
// save that fails can undo the append (as appendPoint does for other files). Taken without
// following a link: which file stood at the name (device and inode) and its length; no length when
// nothing was there.
struct OwnAppendPoint
{
    QString path; // resolved without regard to case, a link at the name not followed
    std::optional<qint64> length;
    quint64 device = 0;
    quint64 inode = 0;
};
OwnAppendPoint ownAppendPoint(const QString& path);
OwnAppendPoint ownAppendPoint(const WritePlace& place);
// Cuts the file back to the point's length, or removes the file the append made when nothing was
// there before. Only the file that stood at the name is cut, through a descriptor opened without
// following a link; a link or another file put at the name since is left as it is and named:
// "Cannot cut <path> back to its old length: it is a link to <target>" (or "it is no longer the
// file that was appended to"). A cut needs no space, so it works on a full disk.
Status cutBackOwnFile(const OwnAppendPoint& point);
// The same in the folder of place, the place the append was made at.
Status cutBackOwnFile(const OwnAppendPoint& point, const WritePlace& place);

// The bytes of a text file the program is about to rewrite from what it holds (LAST.INI, a notes
// log); nullopt when nothing is there. Refused as checkOwnFile refuses the name itself, read
// without following a link at the name (a linked folder on the way is read through, as every
// reader reads it; the write back then refuses it), and refused when it holds a NUL byte, which no text file holds and every
// database header does: "<path> is not a text file; it was not changed". Every other byte,
// 0x80 to 0xFF included, is text (windows-1252).
// At most bound is read (see ReadBounds.h): a file over it is refused, naming its size, and so is
// never rewritten; *error, when given, is then EFBIG (0 otherwise).
Expected<std::optional<QByteArray>> readOwnTextFile(const QString& path, const SiteDatabases& site,
                                                    const ReadBound& bound, int* error = nullptr);
// The same through the place's folder, the file at the name opened relative to it without following
// a link. A folder that did not open is refused with its status (a missing one holds nothing).
Expected<std::optional<QByteArray>> readOwnTextFile(const WritePlace& place, const SiteDatabases& site,
                                                    const ReadBound& bound, int* error = nullptr);

// What readOwnTextFile says of a file holding a NUL byte.
QString notTextMessage(const QString& path);

namespace test {

// While it lives, every readOwnTextFile calls step with the path it read, once it has read it:
// a test swaps folders there, between a save's read and its write. For tests.
class AfterOwnFileRead
{
public:
    explicit AfterOwnFileRead(std::function<void(const QString& path)> step);
    ~AfterOwnFileRead();
    AfterOwnFileRead(const AfterOwnFileRead&) = delete;
    AfterOwnFileRead& operator=(const AfterOwnFileRead&) = delete;
};

} // namespace test

} // namespace qv
