/*
 * Reads a database file's identity, times and SQLite change counter into a DatabaseFileState, and
 * reads or writes a note beside the database whose first line is that state's key. A caller
 * compares a note's key with the current state's key to tell whether the note still describes the
 * file. Notes count only when their owner may write the database; writing refuses any account that
 * may not, so a note it writes would always be read back.
 */
#include "DatabaseState.h"

#include "DatabaseFiles.h"
#include "FileOpen.h"
#include "FolderWalk.h"
#include "OwnFiles.h"
#include "ReadBounds.h"
#include "common/UserDatabase.h"

#include <QFile>
#include <QtEndian>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// SQLite's file change counter: four bytes, big-endian, at offset 24 of the header.
constexpr qint64 CounterOffset = 24;

} // namespace

QString DatabaseFileState::key() const
{
    // Six space-separated numbers in a fixed order; changing the order or count makes every
    // existing note's key match no state.
    return u"%1 %2 %3 %4 %5 %6"_s.arg(device).arg(inode).arg(size).arg(modifiedNs).arg(changeCounter).arg(
        statusChangedNs);
}

std::optional<DatabaseFileState> databaseFileState(const QString& path)
{
    unsigned char counter[4] = {};
    struct stat info{};
    // Fails when four bytes at offset 24 cannot all be read, so a file shorter than 28 bytes gives
    // nullopt.
    if (!readDatabaseBytes(path, CounterOffset, reinterpret_cast<char*>(counter), sizeof counter, &info))
        return std::nullopt;
    // Whole nanoseconds: 5 s and 7 ns give 5000000007.
    return DatabaseFileState{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                             qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                             qFromBigEndian<quint32>(counter),
                             qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

std::optional<StateNote> readStateNote(const QString& notePath, const QString& database)
{
    const OpenedFile opened = openFileForReading(notePath, false);
    if (opened.fd < 0)
        return std::nullopt;
    struct stat info{};
    // The owner is taken through the open descriptor, so the file judged is the one read.
    if (::fstat(opened.fd, &info) != 0 || !accountMayWrite(info.st_uid, database)) {
        ::close(opened.fd);
        return std::nullopt;
    }
    const auto bytes = readBounded(opened.fd, notePath, SettingsBound);
    ::close(opened.fd);
    if (!bytes)
        return std::nullopt;
    QStringList lines;
    for (const QByteArray& line : bytes->split('\n'))
        lines << QString::fromLatin1(line).trimmed();
    // Trailing blank lines are dropped; a note of blank lines alone gives nullopt.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    const QString key = lines.takeFirst();
    return StateNote{notePath, key, lines};
}

Status writeStateNote(const QString& notePath, const QString& database, const DatabaseFileState& state,
                      const QStringList& lines)
{
    // Uses the effective account, as readStateNote would reject a note owned by one that may not
    // write the database.
    if (!accountMayWrite(::geteuid(), database))
        return Status::failure(u"%1 is not written: this account may not write %2, so a note of its own would not "
                               u"count."_s.arg(notePath, database));
    return writeOwnTextLines(notePath, QStringList{state.key()} + lines,
                             SiteDatabases::aroundFile(database, MasterDbFileName));
}

void removeStateNote(const QString& notePath)
{
    removeFile(notePath, true);
}

} // namespace qv
