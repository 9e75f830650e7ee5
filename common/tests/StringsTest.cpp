/*
 * Tests the two name-cleaning functions from Strings.h through tables of input and expected
 * output.
 */
#include "common/Strings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// "F:\DATA\" keeps its colon because it sits at index 1. In "AB:\X:Y\" the colon at index 2 goes
// and the later one stays. In the last case everything from the NUL onward is dropped, so its
// colon never counts, and the blanks are trimmed.
TEST(StripNullAndColon, OnlyTheFirstColonFromPositionThreeGoes)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"F:\\DATA\\"_s, u"F:\\DATA\\"_s},
        {u"SRV\\VOL1:DATA\\"_s, u"SRV\\VOL1DATA\\"_s},
        {u"AB:\\X:Y\\"_s, u"AB\\X:Y\\"_s},
        {QString(u"  /srv/qv/  "_s) + QChar(0) + u"garbage:"_s, u"/srv/qv/"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::StripNullAndColon(c.in), c.out) << c.in.toStdString();
}

// Only spaces are trimmed, and the cut at the first NUL comes before trimming. Input that is all
// blanks or starts with a NUL gives a null QString.
TEST(StripNull, CutsAtTheFirstNulAndTrimsBlanksOnly)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"  QV000012.DIR  "_s, u"QV000012.DIR"_s},
        {QString(u"DEU"_s) + QChar(0) + QChar(0) + u"junk"_s, u"DEU"_s},
        {QString(u" a b "_s) + QChar(0) + u" c"_s, u"a b"_s},
        {u"\tkept\t"_s, u"\tkept\t"_s}, // tabs are not blanks
        {QString(QChar(0)) + u"all gone"_s, QString()},
        {u"   "_s, QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::StripNull(c.in), c.out) << c.in.toStdString();
}
