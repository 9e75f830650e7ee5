#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

namespace qv {

// The databases of a site, by path; an empty path names none.
struct SiteDatabases
{
    QString user;        // the user database the program opened (MASTER.MDB or the name in MASTER.ALT)
    QString userDefault; // NETDIR's MASTER.MDB when user names another file: the builder upgrades it
    QString history;     // TALYDATA.MDB
    QString survey;      // SURVEY.MDB
    QStringList posture; // the two posture-score databases beside NETDIR

    // The databases of the network whose data folder is netDir (stored or local form), the user
    // database named userDbName; none when netDir is empty.
    static SiteDatabases inNetwork(const QString& netDir, const QString& userDbName);
    // The databases of the network whose data folder holds the database file at path, the user
    // database named userDbName (empty: the file at path is the user database). A program that
    // opens a database for writing checks it against these (checkSeparateDatabase).
    static SiteDatabases aroundFile(const QString& path, const QString& userDbName = {});
};

// Which of the site's databases the file at path is, as messages word it ("the site's user
// database", "the site's history database", "the site's survey database", "the site's posture
// database"); empty when it is none. Compared by real path (links followed, letter case ignored)
// and, for a file that exists, by device and inode, so that a hard link to a database is that
// database.
QString siteDatabaseKind(const QString& path, const SiteDatabases& site);
// The same for a file already open or looked at, by its device and inode alone (enough for a file
// that exists: a link or a hard link to a database has the database's identity).
QString siteDatabaseKind(quint64 device, quint64 inode, const SiteDatabases& site);

// The site's databases a program opens for writing.
enum class SiteDatabase
{
    User,
    History,
    Survey,
};

// Whether the database at path, about to be opened for writing as the site's database of that
// role, is a file of its own: it may not be the same file (device and inode) as
// another of the site's databases or a posture database, or a write meant for one would land in
// another. The user database and its alternate are one database and may be one file. The failure
// names both files: "<path> is the same file as <other>, the site's user database; nothing was
// written.".
Status checkSeparateDatabase(const QString& path, SiteDatabase role, const SiteDatabases& site);

} // namespace qv
