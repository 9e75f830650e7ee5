#pragma once

// Damage a test gives a database file, as a disk or a copy cut short leaves it.
#include "common/Database.h"
#include "common/GroupFile.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

namespace qv::test {

// Overwrites most of every second page of a database file's second half; the header page and the
// pages of the schema (which a small file may have there) stay sound, so the file opens and the
// damage is met when those pages are read.
inline void overwriteLaterPages(const QString& path)
{
    QSet<qint64> schemaPages; // from 0
    {
        auto db = qv::Database::openReadOnly(path);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        auto pages = db.value().select(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'sqlite_schema'"));
        ASSERT_TRUE(pages.ok()) << pages.error().toStdString();
        while (pages.value().next())
            schemaPages.insert(pages.value().value(0).toLongLong() - 1);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    ASSERT_GE(pages, 8);
    for (qint64 page = pages / 2; page < pages; page += 2) {
        if (schemaPages.contains(page))
            continue;
        file.seek(page * pageSize + 100);
        file.write(QByteArray(pageSize - 200, '\x5a'));
    }
}

// What a statement gave: its rows, and whether a step of it failed after them (a sorted or grouped
// statement reads every row before its first, so it fails with none). A reader over a damaged file
// is shown to meet the damage part-way with its own statement. A damaged page of an index can
// also end a search early without an error: then the statement gives fewer rows than the sound
// file did and does not fail.
struct StatementRead
{
    int rows = 0;
    bool failed = false;
};

inline StatementRead readStatement(const QString& path, const QString& sql, const QVariantList& params = {})
{
    auto db = qv::Database::openReadOnly(path);
    if (!db)
        return {0, true};
    auto query = db.value().prepare(sql);
    if (!query)
        return {0, true};
    QSqlQuery& q = query.value();
    for (qsizetype i = 0; i < params.size(); ++i)
        q.bindValue(int(i), params[i]);
    if (!q.exec())
        return {0, true};
    StatementRead read;
    while (q.next())
        ++read.rows;
    read.failed = q.lastError().isValid();
    q.finish();
    return read;
}

// Enough rows that a file's second half, which overwriteLaterPages damages, holds most of them.
constexpr int ManyRows = 2000;

// Inserts `count` rows "<prefix> 000001" (long enough to fill pages), Middle_Init ' ', First_Name
// 'Ann', in QV000001.DIR and on, with the user ids of testUser (ID1, ID2...), into a table of the
// user database or a group file, in one transaction.
inline void insertManyPeople(const QString& path, const QString& table, const QString& prefix, int count)
{
    auto db = qv::Database::open(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db.value().exec(QStringLiteral("BEGIN")).ok());
    const QString insert = QStringLiteral("INSERT INTO %1 (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) "
                                          "VALUES (?, ' ', 'Ann', ?, ?)")
                               .arg(table);
    for (int n = 1; n <= count; ++n) {
        const QString name = prefix + QStringLiteral(" %1").arg(n, 6, 10, QChar(u'0')) + QString(12, u'x');
        ASSERT_TRUE(
            db.value().exec(insert, QVariantList{name, qv::subDirForNumber(n), QStringLiteral("ID%1").arg(n)}).ok());
    }
    ASSERT_TRUE(db.value().exec(QStringLiteral("COMMIT")).ok());
}

// A group file of `count` members, "Member 000001" and on.
inline void writeManyMembers(const QString& path, int count = ManyRows)
{
    {
        auto group = qv::GroupFile::create(path);
        ASSERT_TRUE(group.ok()) << group.error().toStdString();
    }
    insertManyPeople(path, QStringLiteral("Members"), QStringLiteral("Member"), count);
}

// A user database of `count` users, "User 000001" and on.
inline void writeManyUsers(const QString& path, int count = ManyRows)
{
    {
        auto users = qv::UserDatabase::create(path);
        ASSERT_TRUE(users.ok()) << users.error().toStdString();
    }
    insertManyPeople(path, QStringLiteral("Users"), QStringLiteral("User"), count);
}

// The same, their later pages then damaged (a file of that name is replaced).
inline void writeDamagedMembers(const QString& path)
{
    QFile::remove(path);
    writeManyMembers(path);
    if (!::testing::Test::HasFatalFailure())
        overwriteLaterPages(path);
}

inline void writeDamagedUsers(const QString& path)
{
    QFile::remove(path);
    writeManyUsers(path);
    if (!::testing::Test::HasFatalFailure())
        overwriteLaterPages(path);
}

} // namespace qv::test
