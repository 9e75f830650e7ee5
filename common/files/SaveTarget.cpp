#include "SaveTarget.h"

#include "common/Database.h"
#include "FileIdentity.h"
#include "FileOpen.h"
#include "FolderWalk.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/IniFolder.h"
#include "Paths.h"
#include "common/PostureScores.h"
#include "common/SurveyDatabase.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QByteArray SqliteHeader("SQLite format 3\0", 16);

// What a file named fileName is to the programs when only a save of its own kind may write it;
// empty when its name says nothing.
QString reservedKind(const QString& fileName)
{
    if (fileName.compare(QvnetIniName, Qt::CaseInsensitive) == 0)
        return u"the network settings file"_s;
    if (fileName.compare(LogCheckIniName, Qt::CaseInsensitive) == 0)
        return u"the log-check settings file"_s;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    if (extension.compare(u"RPT"_s, Qt::CaseInsensitive) == 0)
        return u"an analysis"_s;
    if (extension.compare(u"RPB"_s, Qt::CaseInsensitive) == 0)
        return u"a batch"_s;
    if (extension.compare(u"gsp"_s, Qt::CaseInsensitive) == 0)
        return u"graph settings"_s;
    return {};
}

bool startsWithSqliteHeader(const QString& path)
{
    QFile file;
    return openForReading(file, path) && hasSqliteHeader(file.read(SqliteHeader.size()));
}

} // namespace

bool hasSqliteHeader(const QByteArray& head)
{
    return head.startsWith(SqliteHeader);
}

Status checkSaveTarget(const QString& path, SaveKind kind, const SiteDatabases& site)
{
    const auto refused = [&path](const QString& what) {
        return Status::failure(u"%1 is %2; choose another name."_s.arg(path, what));
    };
    const QString local = resolvePath(localPath(path));
    const QString real = realPath(local);

    if (const QString database = siteDatabaseKind(local, site); !database.isEmpty())
        return refused(database);

    // The name chosen, and the name of the file a link there leads to.
    for (const QString& name : {QFileInfo(local).fileName(), QFileInfo(real).fileName()}) {
        if (const QString what = reservedKind(name); !what.isEmpty())
            return refused(what);
    }

    if (QFileInfo(local).isFile() && startsWithSqliteHeader(local) &&
        !(kind == SaveKind::GroupFile && GroupFile::open(local, Database::Access::ReadOnly).ok()))
        return refused(u"an SQLite database"_s);
    return {};
}

Status checkPrintTarget(const QString& printerFile, const SiteDatabases& site)
{
    if (printerFile.isEmpty())
        return {};
    if (const Status free = checkSaveTarget(printerFile, SaveKind::OtherFile, site); !free)
        return free;
    // Judged as the print will write it, so that a name it would refuse is refused before the
    // printout is built. A folder that is not there is the print's to name.
    const WriteTarget target = writeTarget(localPath(printerFile), WriteAct::Replace);
    if (!target.place.ok() && target.place.folder.refusedAt.isEmpty())
        return {};
    return target.status;
}

SaveChoiceCheck saveTargetCheck(SaveKind kind, const SiteDatabases& site, PromptKind icon,
                                const QString& title, std::function<QString(const QString& chosen)> finalName)
{
    return {std::move(finalName),
            [kind, site](const QString& path) { return checkSaveTarget(path, kind, site); }, icon, title};
}

SaveChoiceCheck printTargetCheck(const SiteDatabases& site, PromptKind icon, const QString& title)
{
    return {{}, [site](const QString& file) { return checkPrintTarget(file, site); }, icon, title};
}

} // namespace qv
