#include "CheckedFile.h"

#include "common/TextFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The note lies in the database file's folder.
QString notePath(const QString& path)
{
    return QFileInfo(path).absolutePath() + u'/' + CheckedStateFileName;
}

QString noteText(const FileState& state)
{
    return u"%1 %2 %3 %4"_s.arg(state.size)
        .arg(state.modifiedMs)
        .arg(state.inodeChangedMs)
        .arg(state.changeCounter);
}

} // namespace

std::optional<FileState> ReadFileState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file change counter: four bytes, big-endian, at offset 24 of the header.
    constexpr qint64 CounterOffset = 24;
    const QByteArray header = file.read(CounterOffset + 4);
    if (header.size() < CounterOffset + 4)
        return std::nullopt;
    const QFileInfo info(file);
    return FileState{info.size(), info.lastModified().toMSecsSinceEpoch(),
                     info.metadataChangeTime().toMSecsSinceEpoch(),
                     qFromBigEndian<quint32>(header.constData() + CounterOffset)};
}

bool UnchangedSinceChecked(const QString& path)
{
    const auto state = ReadFileState(path);
    if (!state)
        return false;
    QFile note(notePath(path));
    if (!note.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLatin1(note.readLine(100)).trimmed() == noteText(*state);
}

void NoteCheckedState(const QString& path)
{
    if (const auto state = ReadFileState(path))
        qv::writeTextLines(notePath(path), {noteText(*state)});
}

void ForgetCheckedState(const QString& path)
{
    QFile::remove(notePath(path));
}

} // namespace tessaron
