/*
 * Fills a new definition grid with its headings, column width, heading colour and choice lists,
 * and builds the hour lists through a time formatter supplied by the caller.
 * PrepareDefinitionGrids reads the dictionary first, because row 1's list is the dictionary's
 * display names, then runs the same steps in the same order on both grids.
 */
#include "DefinitionGridSetup.h"

#include "DataItemDictionary.h"
#include "DefinitionGrid.h"

#include <QColor>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

QString hourChoices(const TimeFormatter& format, const QList<int>& hours)
{
    QStringList entries;
    for (const int hour : hours)
        entries.append(u' ' + format(QTime(hour, 0)));
    return entries.join(u'\t');
}

} // namespace

void PrepareDefinitionGrid(DefinitionGrid& grid, const DataItemDictionary& dictionary)
{
    using G = DefinitionGrid;
    const bool data = grid.kind() == DefinitionGridKind::Data;
    const QString heading = data ? u"Report Column"_s : u"Time Series"_s;
    // setText is a program write, so these headings raise no cellChanged.
    for (int col = 1; col <= G::MaxCols; ++col)
        grid.setText(col, 0, heading + u' ' + QString::number(col));
    grid.setColumnWidth(18);

    grid.setChoiceList(G::DataItemRow, dictionary.choiceList);
    grid.setChoiceList(G::PeriodRow, u"\tHourly\tDaily"_s);
    grid.setChoiceList(G::FunctionRow, u"\tSum\tAvg\tMin\tMax\tStDev\tVar"_s);
    grid.setChoiceList(G::FilterTypeRow, u"\t<\t<=\t=\t>\t>=\t<>"_s);
    // The Sort and totals lists are set only in the Data grid; the Filter Logic list is set in
    // both.
    if (data) {
        grid.setChoiceList(G::SortRow, u"\tUp\tDown"_s);
        for (int row = G::TotalsRow; row <= G::CountRow; ++row)
            grid.setChoiceList(row, u"\tYes"_s);
    }
    grid.setChoiceList(G::FilterLogicRow, u"\tAND\tOR"_s);
}

QString FromHourChoices(const TimeFormatter& format)
{
    QList<int> hours;
    // Hours 0 to 23: 24 entries, starting at midnight.
    for (int hour = 0; hour < 24; ++hour)
        hours.append(hour);
    return hourChoices(format, hours);
}

QString ToHourChoices(const TimeFormatter& format)
{
    // 1 am to 11 pm, then the end of the day, captioned as midnight so that every entry reads
    // back from its text alone (a saved cell keeps only the text).
    QList<int> hours;
    for (int hour = 1; hour < 24; ++hour)
        hours.append(hour);
    // Hour 0 goes last, so entry 23 is the end-of-day midnight.
    hours.append(0);
    return hourChoices(format, hours);
}

void SetFromHourChoices(DefinitionGrid& grid, const TimeFormatter& format)
{
    grid.setChoiceList(DefinitionGrid::TimeFromRow, FromHourChoices(format));
}

void SetToHourChoices(DefinitionGrid& grid, const TimeFormatter& format)
{
    grid.setChoiceList(DefinitionGrid::TimeToRow, ToHourChoices(format));
}

void ColourDefinitionHeadings(DefinitionGrid& grid)
{
    grid.setHeadingColour(QColor(0, 0, 128));
}

QString PrepareDefinitionGrids(const QString& programDir, DataItemDictionary& dictionary,
                               DefinitionGrid& spreadData, DefinitionGrid& spreadTime,
                               const TimeFormatter& format)
{
    DataItemDictionaryLoad load = ReadDataItemDictionary(programDir);
    // Only the dictionary member is moved out; load.warning is still intact when it is returned
    // below.
    dictionary = std::move(load.dictionary);
    for (DefinitionGrid* grid : {&spreadData, &spreadTime}) {
        // Order for each grid: headings and base lists, then the two hour lists, then the heading
        // colour.
        PrepareDefinitionGrid(*grid, dictionary);
        SetFromHourChoices(*grid, format);
        SetToHourChoices(*grid, format);
        ColourDefinitionHeadings(*grid);
    }
    return load.warning;
}

} // namespace pellaxis
