#pragma once

#include "Database.h"
#include "Result.h"

#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <array>

namespace qv {

inline const QString HistoryDbFileName = QStringLiteral("TALYDATA.MDB");

// One table of the history database: its fields in order and its one index.
struct HistoryTable
{
    QString name;
    QList<FieldDef> fields;
    QString indexName; // as stored (made unique over the file by the table's name where needed)
    QString indexField;
    bool indexUnique = false; // primary and unique
};

// The thirteen tables in creation order.
const QList<HistoryTable>& historyTables();

// Creates the history database at path with its thirteen empty tables, replacing a file of that
// name. The new file is built aside and renamed over the old one: when the create fails, the
// old file is kept whole.
Status CreateHistoryDatabase(const QString& path);

// The values of an AlertSystem row after User_Num, Data_Date and Data_Hour, in column order:
// Key_L1_Given .. Key_L5_Skipped, Key_Work_Mins, Keystrokes, Mouse_L1_Given .. Mouse_L5_Skipped,
// Mouse_Work_Mins, Mouse_Seconds, StretchTimers_Given, Restarts, Settings_Cycled, Error_Keys.
inline constexpr int AlertValueCount = 38;
using AlertValues = std::array<qint64, AlertValueCount>;

// The two digits of Data_Hour in AlertSystem and ActivitySystem: "00" for the day, "01" to
// "24" for the hour indexes 1 to 24.
QString dataHour(int hourIndex);

struct ActivityRow
{
    int userNum = 0;
    int date = 0;      // yyyymmdd
    int hourIndex = 0; // 0 the day, 1 to 24 the clock hour + 1
    qint16 appId = -1;
    qint16 windowId = -1;
    qint16 projId = -1;
    qint16 taskId = -1;
    qint16 keyNum = 0;
    qint64 keyCount = 0;
};

// A key count of ActivitySystem for pass 3: date, hour and count.
struct KeyCount
{
    int date = 0;
    QString hour;
    qint64 count = 0;
};

// The queries the loading job runs on an open history database, prepared once per job. Hours
// of the notes and usage tables are the two characters the log gave; those of AlertSystem and
// ActivitySystem are written by dataHour(). Belongs to its connection's thread.
class HistoryWriter
{
public:
    static Expected<HistoryWriter> open(Database& db);

    // The days (yyyymmdd) a user has rows for.
    Expected<QSet<int>> alertDays(int userNum);
    Expected<QSet<int>> activityDays(int userNum);

    DbStatus addAlertRow(int userNum, int date, int hourIndex, const AlertValues& values);
    DbStatus addActivityRow(const ActivityRow& row);
    // Returns the new row's rowid, so that a following note can be attached to it.
    Expected<qint64> addUserNote(int userNum, int date, const QString& hour, const QString& minute,
                                 qint16 bodyPartId, qint16 discomfortId);
    DbStatus setUserNoteId(qint64 rowId, qint16 noteId);
    DbStatus addProjectNote(int userNum, int date, const QString& hour, const QString& minute,
                            qint16 projectId, qint16 taskId, qint16 noteId);
    DbStatus addToolUsage(int userNum, int date, const QString& hour, qint16 toolId);

    // ActivitySystem rows of a user for one key code over all applications (App_Id -1).
    Expected<QList<KeyCount>> keyCounts(int userNum, qint16 keyNum);
    // Adds count to Error_Keys of the user's first AlertSystem row of that date and hour; a
    // missing row changes nothing (returns false).
    Expected<bool> addErrorKeys(int userNum, int date, const QString& hour, qint64 count);

private:
    explicit HistoryWriter(Database& db) : m_db(&db) {}
    Expected<QSet<int>> days(QSqlQuery& query, int userNum);

    Database* m_db;
    QSqlQuery m_alertDays, m_activityDays, m_alert, m_activity, m_userNote, m_userNoteId, m_projectNote,
        m_tool, m_keyCounts, m_errorKeys;
};

} // namespace qv
