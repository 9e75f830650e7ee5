/*
 * Reads day-total rows of the history database into SummaryCounts for the two summary styles.
 * FindDatabaseDays maps chosen entries to positions among the user's database days, and
 * ReadChosenDayTotals uses those positions to fetch the rows with one query. Each row is then
 * written into a comparison day row or added into the alert-level rows, with Reading tracking
 * whether any counter read was empty.
 */
#include "DaySummaries.h"

#include "common/AlertLog.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

using A = qv::AlertCounters;

// A value of the row: its number, and whether it was empty.
struct Reading
{
    // Borrowed, so the row must outlive the reading.
    const qv::DayTotals& totals;
    bool sawNull = false;

    qint64 operator()(int value)
    {
        // Once set, sawNull stays set for every later read.
        sawNull = sawNull || totals.isNull(value);
        return totals.values[size_t(value)];
    }
    // The five level columns from first, summed.
    qint64 levels(int first)
    {
        qint64 sum = 0;
        // Assumes the five levels of a counter are adjacent columns, level 1 first.
        for (int n = 0; n < 5; ++n)
            sum += (*this)(first + n);
        return sum;
    }
};

} // namespace

QList<int> FindDatabaseDays(const QStringList& entries, const QStringList& userDbDates)
{
    QHash<QStringView, int> first;
    first.reserve(userDbDates.size());
    // Walks backward so an earlier date overwrites a later duplicate: the same date at indexes 0
    // and 2 maps to position 1.
    for (qsizetype i = userDbDates.size() - 1; i >= 0; --i)
        first.insert(userDbDates[i], int(i) + 1);
    QList<int> positions;
    positions.reserve(entries.size());
    for (const QString& entry : entries)
        positions.append(first.value(QStringView(entry).left(8), 0));
    return positions;
}

bool ReadDaySummaryFromDatabase(const qv::DayTotals& totals, SummaryCounts& counts, int row)
{
    Reading read{totals};
    // In summary item order; item 6 stays 0 here and is derived by the comparison build.
    const qint64 items[] = {
        read.levels(qv::KeyL1Given),
        read.levels(qv::KeyL1Taken),
        read.levels(qv::KeyL1Skipped),
        read(qv::KeyWorkMins),
        read(qv::KeystrokesValue),
        read(qv::ErrorKeysValue),
        0,
        read.levels(qv::MouseL1Given),
        read.levels(qv::MouseL1Taken),
        read.levels(qv::MouseL1Skipped),
        read(qv::MouseWorkMins),
        read(qv::MouseSecondsValue),
        read(qv::StretchTimersGiven),
        read(qv::RestartsValue),
        read(qv::SettingsCycledValue),
    };
    for (int k = 0; k < SummaryDataItemCount; ++k)
        counts.at(row, k) = items[k];
    return read.sawNull;
}

bool ReadDayLevelsFromDatabase(const qv::DayTotals& totals, SummaryCounts& counts)
{
    Reading read{totals};
    const std::pair<int, int> levelColumns[] = {
        {A::KeyGiven, qv::KeyL1Given},     {A::KeyTaken, qv::KeyL1Taken},
        {A::KeySkipped, qv::KeyL1Skipped}, {A::MouseGiven, qv::MouseL1Given},
        {A::MouseTaken, qv::MouseL1Taken}, {A::MouseSkipped, qv::MouseL1Skipped},
    };
    for (const auto& [item, first] : levelColumns) {
        // Adds rather than stores, so counts sums every day read into it; level n takes column
        // first + n - 1 into row n, so counts needs at least six rows.
        for (int level = 1; level <= 5; ++level)
            counts.at(level, item) += read(first + level - 1);
    }
    const std::pair<int, int> dayColumns[] = {
        {A::KeyWorkMinutes, qv::KeyWorkMins},         {A::Keystrokes, qv::KeystrokesValue},
        {A::MouseWorkMinutes, qv::MouseWorkMins},     {A::MouseSeconds, qv::MouseSecondsValue},
        {A::StretchTimers, qv::StretchTimersGiven},   {A::Restarts, qv::RestartsValue},
        {A::SettingsCycled, qv::SettingsCycledValue},
    };
    for (const auto& [item, column] : dayColumns)
        counts.at(0, item) += read(column);
    return read.sawNull;
}

qv::Expected<QHash<int, qv::DayTotals>> ReadChosenDayTotals(const LogReportRequest& r,
                                                            const QList<int>& databaseDays)
{
    QHash<int, qv::DayTotals> byEntry;
    QList<int> days;
    QList<std::pair<int, int>> entryDays; // entry position, day
    for (qsizetype k = 0; k < databaseDays.size(); ++k) {
        const int index = databaseDays[k];
        // Position 0 means the database lacks the day, so the entry is skipped.
        if (index == 0)
            continue;
        const QString key = r.userDbDateKeys.value(index - 1);
        bool ok = false;
        const int day = key.toInt(&ok);
        // A key must be eight characters that parse as a number, else the whole read fails.
        if (!ok || key.size() != 8)
            return qv::Expected<QHash<int, qv::DayTotals>>::failure(
                u"The history database day \"%1\" of %2 is no date."_s.arg(key, r.userDbDates[index - 1]));
        days.append(day);
        entryDays.append({int(k), day});
    }
    // When no chosen day is in the database, the result is an empty map and no database is opened.
    if (days.isEmpty())
        return byEntry;
    auto reader = qv::HistoryReader::open(r.netDir);
    if (!reader)
        return reader.status();
    const auto rows = reader.value().dayTotals(r.userNumber, days);
    if (!rows)
        return rows.status();
    // Entries with the same day each get that row; a day the query did not return leaves its entry
    // out of the map.
    for (const auto& [entry, day] : entryDays) {
        const auto found = rows->constFind(day);
        if (found != rows->constEnd())
            byEntry.insert(entry, found.value());
    }
    return byEntry;
}

} // namespace pellaxis
