/*
 * Maps the editor's choice of tabs to what running, printing or exporting an analysis needs.
 * dispatchRow gives the viewer panel colour, the day list that must hold entries, the generator
 * and whether a graph follows. requiredDayListForOutput gives the day list alone, for Print and
 * Export. generatorTitle names a generator in messages, and stepOneHoursProblem checks the hour
 * pair of the alert-log detail page's Step 1. None of these functions keeps state between calls.
 */
#include "Dispatch.h"

#include "HourLists.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

QString generatorTitle(Generator generator)
{
    switch (generator) {
    case Generator::QVL0:
        return u"alert log detail"_s;
    case Generator::QVT:
        return u"application activity detail"_s;
    case Generator::QVL1:
        return u"log file summary"_s;
    case Generator::SQL:
        return u"group activity"_s;
    case Generator::SQLT:
        return u"group time series"_s;
    case Generator::CustomPosture:
        return u"posture"_s;
    case Generator::CustomDiscomfort:
        return u"discomfort"_s;
    case Generator::CustomSystem:
        return u"system usage (data storage)"_s;
    case Generator::CustomSystemNew:
        return u"system usage (deployment)"_s;
    }
    // Reached only for a value outside the enum's named cases, and then the title is empty.
    return {};
}

DispatchRow dispatchRow(int mainTab, int subTab, bool paceStorage)
{
    switch (mainTab) {
    case 0:
        if (subTab == 0)
            return {DetailedColour, 0, Generator::QVL0, false};
        if (subTab == 1)
            return {DetailedColour, 3, Generator::QVT, false};
        return {DetailedColour, std::nullopt, std::nullopt, false};
    case 1:
        if (subTab == 0)
            return {SummaryColour, 2, Generator::QVL1, false};
        return {SummaryColour, std::nullopt, std::nullopt, false};
    case 2:
        if (subTab == 0)
            return {GroupColour, std::nullopt, Generator::SQL, true};
        if (subTab == 1)
            return {GroupColour, std::nullopt, Generator::SQLT, true};
        return {GroupColour, std::nullopt, std::nullopt, true};
    case 3:
        if (subTab == 0)
            return {AdditionalColour, std::nullopt, Generator::CustomPosture, true};
        if (subTab == 1)
            return {AdditionalColour, std::nullopt, Generator::CustomDiscomfort, true};
        // On sub-tab 2 of page 3, paceStorage true gives CustomSystem and false gives
        // CustomSystemNew.
        if (subTab == 2)
            return {AdditionalColour, std::nullopt,
                    paceStorage ? Generator::CustomSystem : Generator::CustomSystemNew, true};
        return {AdditionalColour, std::nullopt, std::nullopt, true};
    // A mainTab outside 0..3 gives a default row: an invalid QColor, no day list, no generator and
    // no graph.
    default:
        return {};
    }
}

// Uses the same day lists as dispatchRow for the three tabs that need one: (1,0) gives 2, (0,1)
// gives 3 and (0,0) gives 0. The group and additional pages give nullopt.
std::optional<int> requiredDayListForOutput(int mainTab, int subTab)
{
    if (mainTab == 1 && subTab == 0)
        return 2;
    if (mainTab == 0 && subTab == 1)
        return 3;
    if (mainTab == 0 && subTab == 0)
        return 0;
    return std::nullopt;
}

std::optional<QString> stepOneHoursProblem(const QString& fromEntry, const QString& toEntry,
                                           const qv::Language& language)
{
    const int from = hourOfEntry(fromEntry);
    const int to = hourOfEntry(toEntry);
    // Two carriage returns leave a blank line between the problem and the request to change it.
    const QString cr2 = QString(2, QChar(13));
    const QString change = language.text(138, u"Please change one of them."_s);
    // From hour 9 and to hour 9 give text 137; from hour 10 and to hour 9 give text 139; from 8
    // and to 9 give nullopt.
    if (from == to)
        return language.text(137, u"In Step 1, the 'From' time is equal to the 'To' time. "_s) + cr2 + change;
    if (to < from)
        return language.text(139, u"In Step 1, the 'From' time is later than the 'To' time. "_s) + cr2 +
               change;
    return std::nullopt;
}

} // namespace pellaxis
