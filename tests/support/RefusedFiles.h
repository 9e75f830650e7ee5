#pragma once

#include "FileBytes.h"
#include "common/files/ReadBounds.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <functional>

namespace qv::test {

// A shape of a file that is there and that a reader refuses, as a workstation user makes one: the
// bound and a byte more, a sparse file of 12 GB (both made with ftruncate, hardly any disk), and a
// folder at the file's name. plant puts it at path (replacing what is there) and gives the words
// the reader refuses it with; remove takes it away again.
struct RefusedFile
{
    const char* name;
    std::function<QString(const QString& path, const qv::ReadBound& bound)> plant;

    static void remove(const QString& path)
    {
        QFile::remove(path);
        QDir().rmdir(path);
    }
};

inline const QList<RefusedFile>& refusedFiles()
{
    static const QList<RefusedFile> shapes = {
        {"one byte over its bound",
         [](const QString& path, const qv::ReadBound& bound) -> QString {
             RefusedFile::remove(path);
             writeSparse(path, bound.bytes + 1);
             return qv::tooLargeText(path, bound.bytes + 1, bound) + QStringLiteral("; it is not read.");
         }},
        {"a sparse file of 12 GB",
         [](const QString& path, const qv::ReadBound& bound) -> QString {
             RefusedFile::remove(path);
             const qint64 size = qint64(12) << 30;
             writeSparse(path, size);
             return qv::tooLargeText(path, size, bound) + QStringLiteral("; it is not read.");
         }},
        {"a folder at its name",
         [](const QString& path, const qv::ReadBound&) -> QString {
             RefusedFile::remove(path);
             QDir().mkpath(path);
             return QStringLiteral("Cannot read %1: it is a folder").arg(path);
         }},
    };
    return shapes;
}

} // namespace qv::test
