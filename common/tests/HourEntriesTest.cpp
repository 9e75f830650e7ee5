/*
 * Checks that the from list holds 24 hour entries from midnight, each a time name followed by
 * blanks and its hour index, and that hourOfEntry reads every index back.
 */
#include "common/HourEntries.h"

#include "common/Dates.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HourEntries, TheFromListRunsFromMidnightToElevenPm)
{
    const QStringList from = qv::fromHourEntries(qv::MediumTimeName);
    ASSERT_EQ(from.size(), 24);
    EXPECT_EQ(from.at(0), QString(u" 12:00 AM" + QString(10, u' ') + u" 0"));
    EXPECT_EQ(from.at(23), QString(u" 11:00 PM" + QString(11, u' ') + u"23"));
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(qv::hourOfEntry(from.at(hour)), hour);
}

} // namespace
