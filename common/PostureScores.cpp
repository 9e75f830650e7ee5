#include "PostureScores.h"
#include "QueryRows.h"

#include "Dates.h"
#include "common/files/Paths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace qv {

QString PostureScores::folder(const QString& netDir)
{
    QString net = localPath(netDir);
    while (net.size() > 1 && net.endsWith(u'/'))
        net.chop(1);
    const qsizetype cut = net.lastIndexOf(u'/');
    const QString parent = cut < 0 ? u"."_s : net.left(cut + 1);
    return (parent.endsWith(u'/') ? parent : parent + u'/') + u"Vintrelo/"_s;
}

QString PostureScores::createTableSql()
{
    return u"CREATE TABLE Scores (UserId TEXT COLLATE NOCASE, Date TEXT, Score REAL)"_s;
}

Expected<PostureScores> PostureScores::open(const QString& path)
{
    auto db = Database::open(path, Database::Access::ReadOnly);
    if (!db)
        return db.status();
    // A damaged page of an index can end a search early without an error, which would read as a
    // subject without a score; the file is small, so it is checked whole before it is read.
    if (const DbStatus intact = db.value().checkIntact(); !intact)
        return Status(intact);
    return PostureScores(std::move(db).value());
}

Expected<std::optional<PostureScore>> PostureScores::firstScore(const QString& userId)
{
    std::optional<PostureScore> first;
    const DbStatus read = selectRows(m_db, 
        u"SELECT Date, Score FROM Scores WHERE UserId = ? COLLATE NOCASE ORDER BY rowid LIMIT 1"_s, {userId},
        [&](const QSqlQuery& q) {
            PostureScore row;
            row.dateText = q.value(0).toString();
            row.date = readStoredDateTime(row.dateText);
            if (row.date.isValid())
                row.dateText = formatGeneralDate(row.date);
            row.score = q.value(1).toDouble();
            row.scoreText = QString::number(row.score, 'g', 15);
            first = row;
        });
    if (!read)
        return Status(read);
    return first;
}

} // namespace qv
