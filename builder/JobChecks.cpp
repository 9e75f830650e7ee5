#include "JobChecks.h"

#include "HistoryLoader.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The engine opens a file it may not write for reading alone, without a word: such a file is
// named with the system's reason.
qv::Status checkWritable(qv::Database& db)
{
    if (sqlite3_db_readonly(db.sqliteHandle(), "main") != 1)
        return {};
    const QString reason = ::access(QFile::encodeName(db.path()).constData(), W_OK) != 0
                               ? qt_error_string(errno)
                               : u"the database engine can only read it"_s;
    return qv::Status::failure(
        u"%1 cannot be written: %2."_s.arg(QDir::toNativeSeparators(db.path()), reason));
}

// "Nothing was changed.", or what was when a journal of a save cut short was played back since the
// job's checks began.
QString nothingElseChanged()
{
    const QStringList played = qv::journalsPlayedBack();
    if (played.isEmpty())
        return u"Nothing was changed."_s;
    return u"%1 (a save cut short had left it); nothing else was changed."_s.arg(played.join(u"; "_s));
}

} // namespace

qv::Status nothingChanged(const qv::Status& failure)
{
    QString text = failure.error();
    if (!text.endsWith(u'.'))
        text += u'.';
    return qv::Status::failure(text + u' ' + nothingElseChanged(), failure.details());
}

qv::Status CheckUserDatabase(const QString& path, qv::Database::Access access)
{
    auto users = qv::UserDatabase::open(path, access);
    if (!users)
        return nothingChanged(users.status());
    qv::Database& db = users.value().database();
    if (access == qv::Database::Access::ReadWrite) {
        if (const qv::Status writable = checkWritable(db); !writable)
            return nothingChanged(writable);
    }
    if (const qv::DbStatus kind = qv::checkDatabaseKind(db, qv::DatabaseKind::User); !kind)
        return nothingChanged(kind);
    // Every page is read: a damaged one could end a list of the users early without an error, and
    // the job would then load, or the merge take, fewer users than there are.
    if (const qv::DbStatus intact = db.checkIntact(); !intact)
        return nothingChanged(intact);
    return {};
}

qv::Status CheckHistoryForUpdate(const QString& netDir)
{
    const QString path = qv::databasePath(netDir, qv::HistoryDbFileName);
    qv::DbErrorKind failure = qv::DbErrorKind::None;
    auto db = qv::openHistoryForWriting(path, &failure);
    if (!db) {
        if (failure == qv::DbErrorKind::Missing)
            return qv::Status::failure(
                u"%1 does not exist; choose 'Create fresh database ...' to make it. %2"_s.arg(
                    QDir::toNativeSeparators(path), nothingElseChanged()));
        if (failure == qv::DbErrorKind::Damaged)
            return qv::Status::failure(
                DamagedHistoryText(path, qv::journalsPlayedBack().isEmpty() ? u"nothing was changed"_s
                                                                            : u"nothing else was changed"_s),
                db.error());
        return nothingChanged(db.status());
    }
    if (const qv::Status writable = checkWritable(db.value()); !writable)
        return nothingChanged(writable);
    if (const qv::DbStatus kind = qv::checkDatabaseKind(db.value(), qv::DatabaseKind::History); !kind)
        return nothingChanged(kind);
    return {};
}

} // namespace tessaron
