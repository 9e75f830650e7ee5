#pragma once

#include "common/Result.h"
#include "FolderWalk.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
struct stat;

namespace qv {

// The steps of a checked write, in their order. Attributes gives the new file the old one's group
// and permission bits (and a copy its source's last-write time); Truncate cuts a failed append back.
enum class WriteStep
{
    Create,
    Write,
    Flush,
    Attributes,
    Sync,
    Close,
    Rename,
    Truncate,
};

// Replaces a file whole, or leaves it byte for byte as it was.
//
// The new content goes to a temporary file in the same folder (see isTemporaryFileName); every
// write, the final flush of the buffer, fsync() and close() are checked, since a network folder
// often reports a full disk only at fsync() or close(); the new file gets the old one's permission
// bits, and its group where the process may set it (a process outside that group may not; the file
// then keeps the group it was made with); only then is it renamed over the old file. Any failure
// removes the temporary file and gives an error that names the file and the system's reason ("No
// space left on device").
//
// A write of this process into a folder also removes the folder's stale temporary files of this
// program (see removeStaleTemporaryFiles): what saves there left when an earlier run was killed.
// The first write into a folder looks; a later one looks again only while a file that will be
// stale in time (its process ended, but changed too lately) was left there.
//
// What stands at the name is judged by the one rule of saves (WriteTarget, FolderWalk.h) when the
// replacement is opened: only an ordinary file is replaced (or a file made where nothing is), a link
// is followed only where that rule follows it, and the file is then replaced in the folder where it
// stands; anything else is refused and named, and nothing is written. Below a network folder the
// folder is reached and written through its handle: a link at any level of it, or at the name, is
// never written through. Should anything but a file be put at the name while the new file is
// written, it is refused then, before the rename.
class FileReplacement
{
public:
    // The path is resolved without regard to case.
    explicit FileReplacement(const QString& path);
    // The file at a place whose folder is already open (see placeIn): it is replaced in that very
    // folder, whatever its path leads to now.
    explicit FileReplacement(WritePlace place);
    ~FileReplacement(); // removes the temporary file unless commit() put it in place
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The file that commit() replaces.
    const QString& path() const { return m_path; }
    // The temporary file, once open() made it. Another writer may fill it (a printer writing a
    // PDF) while this one holds it open; commit() then syncs and checks what that writer left.
    const QString& temporaryPath() const { return m_temporary; }

    // Creates the temporary file.
    Status open();
    // Writes through a buffer; a failure is kept, and every later write and commit() return it.
    Status write(QByteArrayView bytes);
    // Leaves the next bytes of the file a hole (NUL bytes that take no disk): what a copy does for
    // the holes of its source and for blocks of NUL bytes, so that a sparse file stays sparse.
    Status leaveHole(qint64 bytes);
    // A device over write(), for writers that stream into a QIODevice. Its errorString() gives the
    // reason of a failed write.
    QIODevice& device();
    // Makes the new file a copy of source's kind: it gets source's permission bits and last-write
    // time (its group stays the replaced file's), and it may replace a read-only file, as a copy
    // replaces whatever was there. Call it before open(); fails when source cannot be examined.
    Status takeAttributesOf(const QString& source);
    // The same from what stat() gave of the source (a file open already).
    void takeAttributesOf(const struct stat& source);
    // The first failure so far, if any.
    const Status& status() const { return m_status; }

    // Writes out the buffer, gives the file its attributes, syncs and closes it, and renames it
    // over the old file. On any failure the old file stays as it was.
    Status commit();

private:
    class Device;

    Status fail(int error);
    Status writeOut(QByteArrayView bytes, WriteStep step);
    void discard();

    QString m_path;
    QString m_temporary;
    WritePlace m_place;          // the folder, open once open() found it, and the name in it
    QByteArray m_temporaryName; // the temporary file's name in that folder
    int m_fd = -1;
    QByteArray m_buffer;
    std::optional<timespec> m_modified; // a copy's source's last-write time
    std::optional<unsigned> m_mode; // the permission bits of a copy's source
    bool m_replaceReadOnly = false;
    Status m_status;
    bool m_committed = false;
    bool m_placed = false; // m_place was given, not found from m_path
    std::unique_ptr<Device> m_device;
};

// Opens the replacement, lets write fill its device and commits it: the old file is replaced only
// when every step succeeded. A failed write of the file names the system's reason, whatever the
// writer made of it; a failure of write itself is given as "Cannot write <path>: <its message>".
Status writeReplacement(FileReplacement& file, const std::function<Status(QIODevice&)>& write);

// What a checked write says when the system refuses to write a file: "Cannot write <path>: <the
// system's reason>", for instance "No space left on device" for ENOSPC.
QString writeFailure(const QString& path, int error);

// Replaces the file whole with bytes through a FileReplacement.
Status replaceFileBytes(const QString& path, QByteArrayView bytes);

// Appends bytes to the file, creating it when missing. Every step is checked; on a failure the
// file is cut back to its old length (a file the append created is removed), and the error names
// the file and the system's reason. What stands at the name is judged by the one rule of saves
// (WriteTarget, FolderWalk.h) before anything is opened for writing: a named pipe, a device or a
// folder at the name is refused, "Cannot append to <path>: it is a named pipe, not a file", a link
// is followed only where that rule follows it, and nothing is written; so is a file without any
// write bit, as a replacement refuses it. The file opened is the very one looked at
// (openOrdinaryFileForWriting), or one made anew where nothing stood.
Status appendFileBytes(const QString& path, QByteArrayView bytes);

// A file appended to piece by piece through one open descriptor, with appendFileBytes's checks at
// the open. Each piece is handed to the system whole, or the file is cut back to where it stood
// before it; a piece appended with sync is on the disk before append returns (a full disk that a
// network folder reports only then is found there), and when that sync fails the file goes back
// to its length at the last sync. A failure names the file and the system's reason, as
// appendFileBytes's do.
class FileAppender
{
public:
    // The file at path, found as appendFileBytes finds it.
    static Expected<FileAppender> open(const QString& path);
    static Expected<FileAppender> open(const WritePlace& place,
                                       const std::function<Status(const struct stat&)>& accept =
                                           [](const struct stat&) { return Status(); });
    ~FileAppender();
    FileAppender(FileAppender&& other) noexcept;
    FileAppender& operator=(FileAppender&&) = delete;
    FileAppender(const FileAppender&) = delete;
    FileAppender& operator=(const FileAppender&) = delete;

    Status append(QByteArrayView bytes, bool sync);
    // Syncs what is not yet and closes the file; when either fails, the file goes back to its
    // length when it was opened (a file the appender made is removed), as for one append.
    // Dropping the appender instead closes it unchecked, keeping what was synced.
    Status close();
    // The file's length as it was opened, and now.
    qint64 oldLength() const { return m_oldLength; }
    qint64 length() const { return m_length; }

private:
    FileAppender() = default;
    Status failure(int error, const QString& more = QString()) const;
    Status cutBack(int error, qint64 length);

    QString m_path;
    WritePlace m_place;
    std::optional<FileIdentity> m_file; // the file as opened: a cut-back reopens only it
    int m_fd = -1;
    bool m_existed = false;
    qint64 m_oldLength = 0;
    qint64 m_length = 0;
    qint64 m_synced = 0;
};

// appendFileBytes's append at a place whose folder is already open (see placeIn). accept, given
// the status of the open file, may refuse it before anything is written; a file the open created
// is then removed again.
Status appendToFile(const WritePlace& place, QByteArrayView bytes,
                    const std::function<Status(const struct stat&)>& accept);

// Where a file stood before a step that appends to it, so that the append can be undone when a
// later step of the same save fails.
struct AppendPoint
{
    QString path;                 // the file an append goes to, a link followed as the rule follows it
    std::optional<qint64> length; // nullopt: the file did not exist
    std::optional<FileIdentity> file; // the file that stood there; nullopt: any file at the path
};
AppendPoint appendPoint(const QString& path);
// Cuts the file back to the point's length, or removes it when it did not exist then. Only an
// ordinary file at the point's path is cut, and only the one that stood there; anything else is
// named and left as it is (a link is never followed for a cut). A cut needs no space, so it works
// on a full disk. The error names the file and the system's reason.
Status cutBack(const AppendPoint& point);

// A name for a temporary file beside path, unique to this process, of the form the checked writes
// use, for a file that another writer builds aside (a database); nothing is created.
QString temporaryPathFor(const QString& path);

// Whether a file name is that of a checked write's temporary file, of any program on any machine:
// a hidden name ending in ".qvpart" (or a database's "-journal" of one). No listing of data
// files matches it.
bool isTemporaryFileName(const QString& fileName);

// Removes from each folder the temporary files that this program made on this machine in an
// earlier run and left behind when it was killed: those named with this machine and program,
// whose process no longer runs, unchanged for longer than any save takes. Temporary files of
// other machines and programs, and of saves still running, stay; so does every link. Each folder
// is reached as a write reaches it. Returns the paths removed. Every write clears its own folder
// by the same rule (see FileReplacement).
QStringList removeStaleTemporaryFiles(const QStringList& folders);

// The folders a program of the site writes its files in, which it clears of its stale temporary
// files when it starts: the program folder, the folder of QVNET.INI (iniDir as iniFolder() gives
// it), NETDIR and the given folders inside NETDIR. A folder whose setting is empty is left out.
QStringList siteWriteFolders(const QString& programDir, const QString& iniDir, const QString& netDir,
                             const QStringList& netSubfolders = {});

namespace test {

struct Fault;

// While it lives, every checked write of a file whose path contains pathPart (every file when it
// is empty) fails at step with the system error error, as a full disk or a lost network folder
// makes it fail; several may live at once. For tests.
class WriteFault
{
public:
    WriteFault(WriteStep step, int error, const QString& pathPart = QString());
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

private:
    Fault* m_fault;
};

} // namespace test

} // namespace qv
