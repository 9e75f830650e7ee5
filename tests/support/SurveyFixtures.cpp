#include "SurveyFixtures.h"

#include "common/Database.h"
#include "common/PostureScores.h"
#include "common/SurveyDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qv::test {

namespace {

Status replaceWith(const QString& path, const std::function<Status(Database&)>& build,
                   std::optional<DatabaseKind> kind = std::nullopt)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return Database::createReplacing(path, build, kind);
}

} // namespace

Status writeSurveyDatabase(const QString& path, const QList<SurveyRow>& rows)
{
    return replaceWith(path, [&rows](Database& db) -> Status {
        Transaction t(db);
        const QList<FieldDef>& fields = SurveyDatabase::responseFields();
        QStringList columns, names, marks;
        for (const FieldDef& field : fields) {
            columns << columnSql(field);
            names << field.name;
            marks << u"?"_s;
        }
        if (const DbStatus made = db.exec(u"CREATE TABLE Responses (%1)"_s.arg(columns.join(u", "))); !made)
            return made;
        if (const DbStatus index = db.exec(SurveyDatabase::userNameIndexSql()); !index)
            return index;
        const QString insert =
            u"INSERT INTO Responses (%1) VALUES (%2)"_s.arg(names.join(u", "), marks.join(u", "));
        for (const SurveyRow& row : rows) {
            QVariantList values;
            for (const FieldDef& field : fields) {
                const QString& name = field.name;
                if (name == u"UserName")
                    values << row.userName;
                else if (name == u"Date")
                    values << row.date;
                else if (name == u"Time")
                    values << row.time;
                else if (name == u"Total")
                    values << row.total;
                else if (name == u"Other_Task_1_Name")
                    values << row.task1Name;
                else if (name == u"Other_Task_1_Time")
                    values << row.task1Time;
                else if (name == u"Other_Task_2_Name")
                    values << row.task2Name;
                else if (name == u"Other_Task_2_Time")
                    values << row.task2Time;
                else
                    values << u" "_s;
            }
            if (const DbStatus added = db.exec(insert, values); !added)
                return added;
        }
        return t.commit();
    }, DatabaseKind::Survey);
}

Status writePostureDatabase(const QString& path, const QList<PostureRow>& rows)
{
    return replaceWith(path, [&rows](Database& db) -> Status {
        Transaction t(db);
        if (const DbStatus made = db.exec(PostureScores::createTableSql()); !made)
            return made;
        for (const PostureRow& row : rows) {
            const DbStatus added =
                db.exec(u"INSERT INTO Scores (UserId, Date, Score) VALUES (?, ?, ?)"_s,
                        {row.userId, row.date.toString(u"yyyy-MM-dd HH:mm:ss"_s), row.score});
            if (!added)
                return added;
        }
        return t.commit();
    });
}

} // namespace qv::test
