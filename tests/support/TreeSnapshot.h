#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace qv::test {

// Every entry below root, links not followed, by its path relative to root: a file's bytes, a
// link's target, "folder" or "other" (a pipe, a socket). Two equal snapshots mean nothing below
// root was written, removed, moved or made, and every link stayed a link to the same place.
inline QMap<QString, QByteArray> snapshotTree(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString key = path.mid(root.size());
        if (info.isSymLink()) {
            entries[key] = "link:" + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            entries[key] = "folder";
        } else if (info.isFile()) {
            QFile file(path);
            entries[key] = file.open(QIODevice::ReadOnly) ? "file:" + file.readAll() : QByteArray("unreadable");
        } else {
            entries[key] = "other";
        }
    }
    return entries;
}

} // namespace qv::test
