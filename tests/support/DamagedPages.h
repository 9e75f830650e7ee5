#pragma once

// Damage a test gives a database file, as a disk or a copy cut short leaves it.
#include "common/Database.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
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

} // namespace qv::test
