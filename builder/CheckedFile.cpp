#include "CheckedFile.h"

#include "common/files/FileOpen.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/UserDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The note lies in the database file's folder.
QString notePath(const QString& path)
{
    return qv::resolvePath(QFileInfo(path).absolutePath() + u'/' + CheckedStateFileName);
}

QString noteText(const FileState& state)
{
    return u"%1 %2 %3 %4"_s.arg(state.size)
        .arg(state.modifiedMs)
        .arg(state.inodeChangedMs)
        .arg(state.changeCounter);
}

qint64 milliseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

} // namespace

std::optional<FileState> ReadFileState(const QString& path)
{
    QFile file;
    if (!qv::openForReading(file, path))
        return std::nullopt;
    // The file change counter: four bytes, big-endian, at offset 24 of the header.
    constexpr qint64 CounterOffset = 24;
    const QByteArray header = file.read(CounterOffset + 4);
    if (header.size() < CounterOffset + 4)
        return std::nullopt;
    // The file as opened, whatever stands at its name by now.
    struct stat info{};
    if (::fstat(file.handle(), &info) != 0)
        return std::nullopt;
    return FileState{qint64(info.st_size), milliseconds(info.st_mtim), milliseconds(info.st_ctim),
                     qFromBigEndian<quint32>(header.constData() + CounterOffset)};
}

bool UnchangedSinceChecked(const QString& path)
{
    const auto state = ReadFileState(path);
    if (!state)
        return false;
    // A note that cannot be read (a named pipe there is never waited on) is no note.
    QFile note;
    if (!qv::openForReading(note, notePath(path)))
        return false;
    return QString::fromLatin1(note.readLine(100)).trimmed() == noteText(*state);
}

qv::Status NoteCheckedState(const QString& path)
{
    const auto state = ReadFileState(path);
    if (!state)
        return qv::Status::failure(u"Cannot read %1."_s.arg(path));
    // Written as Tessaron writes its own files in NETDIR: never through a link, nor into a named
    // pipe or a database of the site.
    return qv::writeOwnTextLines(notePath(path), {noteText(*state)},
                                 qv::SiteDatabases::aroundFile(path, qv::MasterDbFileName));
}

void ForgetCheckedState(const QString& path)
{
    QFile::remove(notePath(path));
}

} // namespace tessaron
