#pragma once

#include "common/files/FileReplacement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

// The number of a process that has ended: it names no running process any more.
inline pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The path of the temporary file a save of target, by this program on this machine, leaves behind
// when its process is killed: named as the checked writes name theirs, with the number of a
// process that has ended.
inline QString killedSaveTemporary(const QString& target)
{
    const QString ours = temporaryPathFor(target);
    const QString pidMark = u'~' + QString::number(::getpid()) + u'~';
    return QString(ours).replace(pidMark, u'~' + QString::number(endedProcess()) + u'~');
}

// Gives the file a last-write time the given number of hours ago.
inline bool setAgeInHours(const QString& path, int hours)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-qint64(hours) * 3600),
                            QFileDevice::FileModificationTime);
}

// A file a cleanup finds: its path, how many hours ago it was last written, and whether the
// cleanup is to remove it.
struct LeftFile
{
    QString path;
    int hours;
    bool removed;
};

// What saves left in the folders every program writes in (program folder, INI folder, NETDIR;
// each ending with '/'): this program's own, killed long ago, in each (to be removed); in NETDIR
// a fresh one of its own, whose save may still run, and another workstation's, however old it
// looks (to be kept).
inline QList<LeftFile> leftInSiteFolders(const QString& programDir, const QString& iniDir, const QString& netDir)
{
    return {
        {killedSaveTemporary(programDir + QStringLiteral("Restore.CVT")), 2, true},
        {killedSaveTemporary(iniDir + QStringLiteral("QVNET.INI")), 2, true},
        {killedSaveTemporary(netDir + QStringLiteral("Weekly.RPT")), 2, true},
        {killedSaveTemporary(netDir + QStringLiteral("Daily.RPT")), 0, false},
        {netDir + QStringLiteral(".Daily.RPT~otherhost~pellaxis~12~1.qvpart"), 2, false},
    };
}

// Writes every file with its age; false when one cannot be written.
inline bool placeLeftFiles(const QList<LeftFile>& files)
{
    for (const LeftFile& f : files) {
        QFile file(f.path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return false;
        file.close();
        if (!setAgeInHours(f.path, f.hours))
            return false;
    }
    return true;
}

// The files the cleanup misjudged: removed though kept, or kept though removed.
inline QStringList misjudgedLeftFiles(const QList<LeftFile>& files)
{
    QStringList wrong;
    for (const LeftFile& f : files) {
        if (QFileInfo::exists(f.path) == f.removed)
            wrong << (f.removed ? QStringLiteral("kept: ") : QStringLiteral("removed: ")) + f.path;
    }
    return wrong;
}

// The temporary files of checked writes in the folder: what failed or killed saves left there.
inline QStringList temporaryFilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([](const QString& name) { return !isTemporaryFileName(name); });
    return names;
}

} // namespace qv::test
