#pragma once

#include "FileBytes.h"
#include "common/files/ReadBounds.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What a workstation user (or anyone who can write the folder) puts where a program expects a file
// and that is no file the program may read: a named pipe, a folder, a link to a device, a link that
// leads nowhere, and a file the program's account may not read. plant puts it at path (replacing
// what is there) and gives the words a reader refuses it with; belowNetwork says whether path lies
// below the network folder, where a link at a name is never read through, whatever it leads to.
struct NotAFile
{
    const char* name;
    std::function<QString(const QString& path, bool belowNetwork)> plant;
    // The reader must run as an account that may not read what plant made (see Accounts.h: the
    // super-user reads every file).
    bool unreadable = false;
    bool pipe = false; // a reader that waited on it would hang: run it under a PipeDeadline
    // What stands at path, as every message that names it says it ("a folder", "a link to
    // /dev/zero"), in a reader's words or a writer's.
    std::function<QString(const QString& path)> stands;

    // Takes away whatever plant put at path.
    static void remove(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        ::chmod(name.constData(), 0600);
        if (::unlink(name.constData()) != 0)
            ::rmdir(name.constData());
    }
};

inline const QList<NotAFile>& notFiles()
{
    const auto linkWords = [](const QString& path, const QString& target, bool belowNetwork,
                              const QString& elsewhere) -> QString {
        const QString end =
            belowNetwork ? QStringLiteral(", and no file in the network folder is read through a link") : elsewhere;
        return QStringLiteral("Cannot read %1: it is a link to %2").arg(path, target) + end;
    };
    static const QList<NotAFile> shapes = {
        {"a named pipe",
         [](const QString& path, bool) {
             NotAFile::remove(path);
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
             return QStringLiteral("Cannot read %1: it is a named pipe, not a file").arg(path);
         },
         false, true, [](const QString&) { return QStringLiteral("a named pipe, not a file"); }},
        {"a folder",
         [](const QString& path, bool) {
             NotAFile::remove(path);
             QDir().mkpath(path);
             return QStringLiteral("Cannot read %1: it is a folder").arg(path);
         },
         false, false, [](const QString&) { return QStringLiteral("a folder"); }},
        {"a link to a device",
         [linkWords](const QString& path, bool belowNetwork) {
             NotAFile::remove(path);
             EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)) << path.toStdString();
             return linkWords(path, QStringLiteral("/dev/zero"), belowNetwork,
                              QStringLiteral(", which is a device, not a file"));
         },
         false, false, [](const QString&) { return QStringLiteral("a link to /dev/zero"); }},
        {"a link that leads nowhere",
         [linkWords](const QString& path, bool belowNetwork) {
             NotAFile::remove(path);
             const QString gone = path + QStringLiteral(".gone");
             EXPECT_TRUE(QFile::link(gone, path)) << path.toStdString();
             return linkWords(path, gone, belowNetwork, QStringLiteral(", which leads nowhere"));
         },
         false, false, [](const QString& path) { return QStringLiteral("a link to %1.gone").arg(path); }},
        {"a file the program's account may not read",
         [](const QString& path, bool) {
             NotAFile::remove(path);
             writeBytes(path, "x\r\n");
             EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0) << path.toStdString();
             return QStringLiteral("Cannot read %1: Permission denied").arg(path);
         },
         true, false, [](const QString&) { return QStringLiteral("Permission denied"); }},
    };
    return shapes;
}

} // namespace qv::test
