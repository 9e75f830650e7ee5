#pragma once

#include "DateTexts.h"
#include "LogLists.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

namespace pellaxis {

// The days the history database holds for the current user, oldest first.
struct DatabaseDates
{
    int userNumber = 0;         // UserNumber: the digits of the user's Sub_Dir
    QStringList userDbDates;    // UserDbDates: "yy-mm-dd"
    QStringList userDbDateKeys; // UserDbDateKeys: Data_Date as its eight digits yyyymmdd
    LogList userDays;           // listLogs(1): entries "caption" + 40 blanks + century + "*"
    QString shortDatePattern;   // ShortDatePattern
    // Every user's days: AllDbDates (yyyymmdd, oldest first) and the choice list of rows 8 and
    // 9 of both definition grids, the same days as "yy-mm-dd" joined by TABs (entry k is
    // allDbDates[k]).
    QList<int> allDbDates;
    QString dateChoiceList;
    // Why the days could not be read; ok when they were, or when there is no history database
    // (then the lists are simply empty).
    qv::Status status;

    int userDbDateCount() const { return int(userDbDates.size()); }
};

// Reads the current user's days, and every user's, from TALYDATA.MDB in netDir (opened
// read-only). Nothing is selected in the list; its entries caption the stored date as it is, in
// every locale. Every user's days are read again only when the file changed since the last
// call. A missing or unreadable database leaves the lists empty.
DatabaseDates LoadDatabaseDates(const QString& netDir, const QString& subDir, const DateTexts& texts);

} // namespace pellaxis
