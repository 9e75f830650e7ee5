#pragma once

#include "Database.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace qv {

// The discomfort survey file's name in NETDIR.
inline const QString SurveyDbFileName = QStringLiteral("SURVEY.MDB");

// One answered survey: the fields of Responses the analysis reads, as stored (text).
struct SurveyResponse
{
    QString userName; // "First Last"
    QString date;     // short date in the machine's day-month order
    QString time;     // "hh:mm", 24-hour clock
    QString total;    // the discomfort score, sign-padded (" 12", "-3")
    QString otherTask1Name;
    QString otherTask1Time; // "-1" less than an hour, "1" to "5" that many hours or more
    QString otherTask2Name;
    QString otherTask2Time;
};

// The part of the working day a survey belongs to, by its time.
enum class SurveyPart
{
    None,        // before 08:30
    Beginning,   // 08:30 up to 11:30
    BeforeLunch, // 11:30 up to 16:30
    EndOfDay,    // 16:30 and later
};

// The discomfort survey database SURVEY.MDB, written by the survey program and only read here.
// Table Responses holds 43 text fields; the analysis reads eight of them by name. The names of
// the fields it never reads are this module's own: Answer_1 to Answer_19 (fields 4 to 22, whose
// numbers make up Total), Extra_1 to Extra_14 (23 to 36), Extra_15 (41) and Comment (42).
class SurveyDatabase
{
public:
    // The fields of Responses in table order, and its index on UserName.
    static const QList<FieldDef>& responseFields();
    static QString userNameIndexSql();

    // Opens the survey file read-only; fails, naming it, when it is missing, no database or damaged
    // (the file is checked whole).
    static Expected<SurveyDatabase> open(const QString& path);

    // The rows of the subject named userName ("First Last", letter case ignored), in the
    // table's order.
    Expected<QList<SurveyResponse>> responses(const QString& userName);

private:
    explicit SurveyDatabase(Database db) : m_db(std::move(db)) {}

    Database m_db;
};

// The time of a survey: two-digit hours at characters 1-2 and minutes at 4-5; nullopt when the
// text does not read so.
std::optional<QTime> surveyTime(const QString& text);
SurveyPart surveyPart(const QTime& time);
// The start time of a part of the working day (08:30, 11:30, 16:30).
QTime surveyPartStart(SurveyPart part);
// The number that leads a Total text, rounded half to even to a whole number (0 when none).
int surveyScore(const QString& total);

} // namespace qv
