#include "SiteDatabases.h"

#include "common/Database.h"
#include "FileIdentity.h"
#include "common/HistoryDatabase.h"
#include "Paths.h"
#include "common/PostureScores.h"
#include "common/SurveyDatabase.h"
#include "common/UserDatabase.h"

#include <QFileInfo>
#include <QList>
#include <optional>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// One file as two paths are compared: its real path and, when it exists, its identity.
struct FileAt
{
    QString real;
    std::optional<FileIdentity> identity;

    explicit FileAt(const QString& path)
    {
        const QString local = resolvePath(localPath(path));
        real = realPath(local);
        identity = fileIdentity(local);
    }

    bool sameAs(const FileAt& other) const
    {
        if (real.compare(other.real, Qt::CaseInsensitive) == 0)
            return true;
        return identity && identity == other.identity;
    }
};

// The identity of a database of the site, at its path as the site holds it: inNetwork resolved
// letter case when it was made, so one stat() tells, where a lookup without regard to case would
// list the folder for every database the site does not have.
std::optional<FileIdentity> databaseIdentity(const QString& path)
{
    return fileIdentity(localPath(path));
}

struct NamedDatabase
{
    QString path;
    SiteDatabase role;
    bool posture;
    QString kind;
};

QList<NamedDatabase> databasesOf(const SiteDatabases& site)
{
    QList<NamedDatabase> all;
    for (const QString& user : {site.user, site.userDefault})
        all.append({user, SiteDatabase::User, false, u"the site's user database"_s});
    all.append({site.history, SiteDatabase::History, false, u"the site's history database"_s});
    all.append({site.survey, SiteDatabase::Survey, false, u"the site's survey database"_s});
    for (const QString& posture : site.posture)
        all.append({posture, SiteDatabase::User, true, u"the site's posture database"_s});
    all.removeIf([](const NamedDatabase& db) { return db.path.isEmpty(); });
    return all;
}

} // namespace

SiteDatabases SiteDatabases::inNetwork(const QString& netDir, const QString& userDbName)
{
    if (netDir.isEmpty())
        return {};
    const QString posture = PostureScores::folder(netDir);
    SiteDatabases site{databasePath(netDir, userDbName),
                       {},
                       databasePath(netDir, HistoryDbFileName),
                       databasePath(netDir, SurveyDbFileName),
                       {databasePath(posture, PostureSubjectsFileName), databasePath(posture, PostureEvaluatorFileName)}};
    if (const QString master = databasePath(netDir, MasterDbFileName); master != site.user)
        site.userDefault = master;
    return site;
}

SiteDatabases SiteDatabases::aroundFile(const QString& path, const QString& userDbName)
{
    const QFileInfo file(resolvePath(localPath(path)));
    return inNetwork(file.absolutePath() + u'/', userDbName.isEmpty() ? file.fileName() : userDbName);
}

QString siteDatabaseKind(const QString& path, const SiteDatabases& site)
{
    const FileAt target(path);
    for (const NamedDatabase& db : databasesOf(site)) {
        if (target.sameAs(FileAt(db.path)))
            return db.kind;
    }
    return {};
}

QString siteDatabaseKind(quint64 device, quint64 inode, const SiteDatabases& site)
{
    const FileIdentity open{device, inode};
    for (const NamedDatabase& db : databasesOf(site)) {
        if (databaseIdentity(db.path) == open)
            return db.kind;
    }
    return {};
}

Status checkSeparateDatabase(const QString& path, SiteDatabase role, const SiteDatabases& site)
{
    // A database that does not exist yet is no file another one can be; one that does is another
    // exactly when it has another's identity (a link or a hard link to it).
    const std::optional<FileIdentity> target = fileIdentity(resolvePath(localPath(path)));
    if (!target)
        return {};
    for (const NamedDatabase& db : databasesOf(site)) {
        if (!db.posture && db.role == role)
            continue;
        if (databaseIdentity(db.path) == target)
            return Status::failure(u"%1 is the same file as %2, %3; nothing was written."_s.arg(
                resolvePath(localPath(path)), localPath(db.path), db.kind));
    }
    return {};
}

} // namespace qv
