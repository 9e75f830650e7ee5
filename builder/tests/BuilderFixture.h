#pragma once

#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "tests/support/DamagedPages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace tessaron::test {

using namespace Qt::StringLiterals;
using qv::test::overwriteLaterPages;

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Puts a new file with the bytes in place of path (a file of its own, renamed over the old one),
// as another job that takes a file over does.
inline void replaceBytes(const QString& path, const QByteArray& bytes)
{
    writeBytes(path + u".new"_s, bytes);
    ASSERT_EQ(
        std::rename(QFile::encodeName(path + u".new"_s).constData(), QFile::encodeName(path).constData()), 0);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline qv::UserRecord person(const QString& last, const QString& first, const QString& middle = QString())
{
    qv::UserRecord user;
    user.lastName = last;
    user.firstName = first;
    user.middleInit = middle;
    return user;
}

// A network folder whose MASTER.MDB has one row per slot (user numbers from 1, User_Id "QV" and
// the number unless given; an empty last name makes a free slot) and the users' folders.
inline void makeNetwork(const QString& folder, QList<qv::UserRecord> slots)
{
    QDir().mkpath(folder);
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (slots[i].userId.isEmpty())
            slots[i].userId = qv::freeSlotUserId(int(i + 1));
    }
    const qv::Status made = qv::createMasterDatabase(folder, slots);
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
}

// Adds a user under the given Sub_Dir (e.g. above 1000) to a network's MASTER.MDB.
inline void addUser(const QString& folder, qv::UserRecord user)
{
    auto db = qv::UserDatabase::open(folder + u"MASTER.MDB"_s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    if (user.userId.isEmpty())
        user.userId = user.subDir.left(8);
    const qv::DbStatus added = db.value().appendSlot(user);
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
}

inline QList<qv::UserRecord> usersBySubDir(const QString& masterPath)
{
    auto db = qv::UserDatabase::open(masterPath, qv::Database::Access::ReadOnly);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return {};
    auto users = db.value().users(qv::UserOrder::SubDir);
    EXPECT_TRUE(users.ok()) << users.error().toStdString();
    return users ? *users : QList<qv::UserRecord>();
}

inline QList<qv::GroupMember> groupMembers(const QString& path)
{
    auto group = qv::GroupFile::open(path, qv::Database::Access::ReadOnly);
    EXPECT_TRUE(group.ok()) << group.error().toStdString();
    if (!group)
        return {};
    auto members = group.value().members();
    return members ? *members : QList<qv::GroupMember>();
}

// Adds an alert row for every hour of `days` days from 2020-01-01 to the history database at
// path, the days taken in turn by users 1 to `users`: a file of some size, in one transaction.
inline void addAlertDays(qv::Database& db, int days, int users)
{
    auto writer = qv::HistoryWriter::open(db);
    ASSERT_TRUE(writer.ok());
    qv::Transaction t(db);
    qv::AlertValues values{};
    for (int day = 0; day < days; ++day) {
        for (int hour = 0; hour <= 24; ++hour) {
            values[qv::KeystrokesValue] = day * 100 + hour;
            ASSERT_TRUE(writer.value().addAlertRow(1 + day % users, 20200101 + day, hour, values));
        }
    }
    ASSERT_TRUE(t.commit());
}

// Sub_Dir -> User_Id of members, in the group's own order (by last name).
inline QStringList memberIds(const QList<qv::GroupMember>& members)
{
    QStringList ids;
    for (const qv::GroupMember& member : members)
        ids << member.subDir + u'=' + member.userId;
    ids.sort();
    return ids;
}

} // namespace tessaron::test

#include "HistoryLoader.h"

#include <QMutex>
#include <QProcess>
#include <QStringList>

namespace tessaron::test {

// Records what a job reports; safe to call from the job's thread.
class RecordingProgress : public LoadProgress
{
public:
    void status(const QString& text) override
    {
        QMutexLocker lock(&m_mutex);
        m_statuses << text;
    }
    void databaseProgress(int percent) override
    {
        QMutexLocker lock(&m_mutex);
        m_database << percent;
    }
    void executeProgress(int percent) override
    {
        QMutexLocker lock(&m_mutex);
        m_execute << percent;
    }
    QStringList statuses() const
    {
        QMutexLocker lock(&m_mutex);
        return m_statuses;
    }
    QList<int> databaseValues() const
    {
        QMutexLocker lock(&m_mutex);
        return m_database;
    }
    QList<int> executeValues() const
    {
        QMutexLocker lock(&m_mutex);
        return m_execute;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_statuses;
    QList<int> m_database;
    QList<int> m_execute;
};

#ifdef TESSARON_LOAD_NETWORK
// Runs the command-line loader with the arguments; its exit status, and what it wrote to both
// outputs.
inline std::pair<int, QString> runLoader(const QStringList& arguments)
{
    QProcess loader;
    loader.start(QStringLiteral(TESSARON_LOAD_NETWORK), arguments);
    EXPECT_TRUE(loader.waitForFinished(120000));
    return {loader.exitCode(),
            QString::fromUtf8(loader.readAllStandardOutput() + loader.readAllStandardError())};
}
#endif

} // namespace tessaron::test
