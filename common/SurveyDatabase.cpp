/*
 * Reads the survey file. open opens it read-only and checks it whole before any query. responses
 * selects one subject's rows. The free functions turn a row's time text into a part of the working
 * day and its Total text into a whole score.
 */
#include "SurveyDatabase.h"
#include "QueryRows.h"

#include "Numbers.h"

using namespace Qt::StringLiterals;

namespace qv {

const QList<FieldDef>& SurveyDatabase::responseFields()
{
    // The lambda runs once, on the first call, and later calls get the same list. The 43 fields
    // are 3 leading ones, 19 answers, 14 extras, 4 other-task fields, Extra_15, Comment and Total.
    static const QList<FieldDef> fields = [] {
        QList<FieldDef> list{{u"UserName"_s, FieldType::Text, 30},
                             {u"Date"_s, FieldType::Text, 8},
                             {u"Time"_s, FieldType::Text, 5}};
        for (int i = 1; i <= 19; ++i)
            list.append({u"Answer_%1"_s.arg(i), FieldType::Text, 4});
        for (int i = 1; i <= 14; ++i)
            list.append({u"Extra_%1"_s.arg(i), FieldType::Text, 4});
        list.append({u"Other_Task_1_Name"_s, FieldType::Text, 50});
        list.append({u"Other_Task_1_Time"_s, FieldType::Text, 4});
        list.append({u"Other_Task_2_Name"_s, FieldType::Text, 50});
        list.append({u"Other_Task_2_Time"_s, FieldType::Text, 4});
        list.append({u"Extra_15"_s, FieldType::Text, 4});
        list.append({u"Comment"_s, FieldType::Text, 255});
        list.append({u"Total"_s, FieldType::Text, 4});
        return list;
    }();
    return fields;
}

QString SurveyDatabase::userNameIndexSql()
{
    // The index uses the same NOCASE collation as the lookup in responses, so it can serve that
    // case-blind comparison.
    return u"CREATE INDEX UserName_Ix ON Responses (UserName COLLATE NOCASE)"_s;
}

Expected<SurveyDatabase> SurveyDatabase::open(const QString& path)
{
    auto db = Database::open(path, Database::Access::ReadOnly);
    if (!db)
        return db.status();
    // A damaged page of an index can end a search early without an error; the file is small and a
    // report reads most of it, so it is checked whole before it is read.
    if (const DbStatus intact = db.value().checkIntact(); !intact)
        return Status(intact);
    return SurveyDatabase(std::move(db).value());
}

Expected<QList<SurveyResponse>> SurveyDatabase::responses(const QString& userName)
{
    QList<SurveyResponse> rows;
    // Columns are taken by position, so the order of the names in the SELECT must match the order
    // of SurveyResponse's members. ORDER BY rowid keeps the table's order.
    const DbStatus read =
        selectRows(m_db, u"SELECT UserName, Date, Time, Total, Other_Task_1_Name, Other_Task_1_Time, "
                        u"Other_Task_2_Name, Other_Task_2_Time FROM Responses "
                        u"WHERE UserName = ? COLLATE NOCASE ORDER BY rowid"_s,
                        {userName}, [&](const QSqlQuery& q) {
                            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                         q.value(6).toString(), q.value(7).toString()});
                        });
    if (!read)
        return Status(read);
    return rows;
}

std::optional<QTime> surveyTime(const QString& text)
{
    // The character at index 2 is never checked, so "08.30" reads as 08:30. "8:30" has only four
    // characters and is refused, and "25:00" fails isValid.
    if (text.size() < 5)
        return std::nullopt;
    bool hoursOk = false, minutesOk = false;
    const int hours = text.mid(0, 2).toInt(&hoursOk);
    const int minutes = text.mid(3, 2).toInt(&minutesOk);
    const QTime time(hours, minutes);
    if (!hoursOk || !minutesOk || !time.isValid())
        return std::nullopt;
    return time;
}

SurveyPart surveyPart(const QTime& time)
{
    // Parts are tried from the latest start down, so a time falls in the part with the last start
    // not after it: 11:29 is Beginning, 16:30 is EndOfDay, 08:29 is None.
    if (time >= QTime(16, 30))
        return SurveyPart::EndOfDay;
    if (time >= QTime(11, 30))
        return SurveyPart::BeforeLunch;
    if (time >= QTime(8, 30))
        return SurveyPart::Beginning;
    return SurveyPart::None;
}

QTime surveyPartStart(SurveyPart part)
{
    switch (part) {
    case SurveyPart::Beginning:
        return QTime(8, 30);
    case SurveyPart::BeforeLunch:
        return QTime(11, 30);
    case SurveyPart::EndOfDay:
        return QTime(16, 30);
    case SurveyPart::None:
        break;
    }
    // None has no start and gives a null QTime, which is not valid.
    return {};
}

int surveyScore(const QString& total)
{
    // When toInt32 gives no value, the score is 0, the same as a Total of zero.
    return toInt32(Val(total)).value_or(0);
}

} // namespace qv
