/*
 * Lists the group files of the network folder and tells whether the caller runs on the
 * application's thread. LoadGroupLists makes that thread check before it touches any list.
 */
#include "GroupLists.h"

#include "common/files/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace pellaxis {

qv::Expected<QStringList> GroupNames(const QString& netDir)
{
    if (!qv::folderExists(netDir) || !QFileInfo(qv::resolvePath(netDir)).isReadable())
        return qv::Expected<QStringList>::failure(
            u"Cannot list the group files of %1: the folder does not exist or cannot be read"_s.arg(
                QDir::toNativeSeparators(netDir)));
    QStringList names;
    for (const QString& file : qv::listFiles(netDir)) {
        if (file.endsWith(u".GRP"_s, Qt::CaseInsensitive))
            names.append(file.chopped(4));
    }
    return names;
}

bool GroupLists::onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Returns false while no application object exists, so nothing is loaded before one does.
    return app && QThread::currentThread() == app->thread();
}

} // namespace pellaxis
