#pragma once

#include <QString>
#include <array>

namespace pellaxis {

// The data items the group analyses can report, read from PELLAXIS.DIR in the program folder:
// records of eight fields (display name, column expression, three default headers, condition
// column, display format, a spare field kept with the item). Item i is the i-th record counted
// from 0; a grid's row-1 choice at list position k (k >= 1) denotes item k - 1.
struct DataItemDictionary
{
    static constexpr int MaxItems = 101; // items 0 to 100
    static constexpr auto FileName = "PELLAXIS.DIR";

    int count = 0; // records read
    std::array<QString, MaxItems> DataItemColumn;
    std::array<std::array<QString, MaxItems>, 3> DataItemHeader; // (header 0 to 2, item)
    std::array<QString, MaxItems> DataItemCondition;
    std::array<QString, MaxItems> DataItemFormat;
    std::array<QString, MaxItems> DataItemSpare;
    // The row-1 choice list of both grids: a TAB and the display name per record, so its first
    // entry is empty; empty when the file holds no record.
    QString choiceList;
};

struct DataItemDictionaryLoad
{
    DataItemDictionary dictionary;
    // Empty when the whole file was read; otherwise what was wrong, naming the file and the
    // record or line. The records read completely before the fault are kept.
    QString warning;
};

// Reads PELLAXIS.DIR from programDir (its name found without regard to case). A missing or
// unreadable file gives an empty dictionary; a record cut short at the end of the file, a
// quoted field without its closing quote and records beyond the 101st are left out. A record
// whose display name holds a TAB is left out too but counts as one of the 101, and the warning
// names the first five of them. Headless, so that a benchmark can time it.
DataItemDictionaryLoad ReadDataItemDictionary(const QString& programDir);

} // namespace pellaxis
