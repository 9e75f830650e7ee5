#pragma once

#include <QString>
#include <QTime>
#include <functional>

namespace pellaxis {

class DefinitionGrid;
struct DataItemDictionary;

// Formats a time of day the way the program shows times (its TimeFormat).
using TimeFormatter = std::function<QString(const QTime&)>;

// The editor's start-up prepares each definition grid in these steps, in this order, with the
// date lists and the group lists of other modules between them.

// Headings "Report Column n" or "Time Series n" in row 0, the width of 18 characters and the
// choice lists of rows 1 (the dictionary's display names), 2, 3, 10 and 12, and in spreadData
// rows 5 and 23 to 25; each of these lists has an empty first entry.
void PrepareDefinitionGrid(DefinitionGrid& grid, const DataItemDictionary& dictionary);

// The hour choices of row 6 ("Time From"): 12 am to 11 pm; of row 7 ("Time To"): 1 am to 11 pm,
// then the end of the day captioned as midnight (a saved " 12:00 PM" stays noon). 24 entries each, every one
// a blank and the formatted hour, no empty entry.
QString FromHourChoices(const TimeFormatter& format);
QString ToHourChoices(const TimeFormatter& format);
void SetFromHourChoices(DefinitionGrid& grid, const TimeFormatter& format);
void SetToHourChoices(DefinitionGrid& grid, const TimeFormatter& format);

// The column headings in dark blue.
void ColourDefinitionHeadings(DefinitionGrid& grid);

// The whole preparation of both grids at start-up: reads PELLAXIS.DIR from programDir into
// dictionary, then the steps above on spreadData and spreadTime. Returns the dictionary's
// warning (empty when it was read whole), for the window to show once; start-up goes on.
QString PrepareDefinitionGrids(const QString& programDir, DataItemDictionary& dictionary,
                               DefinitionGrid& spreadData, DefinitionGrid& spreadTime,
                               const TimeFormatter& format);

} // namespace pellaxis
