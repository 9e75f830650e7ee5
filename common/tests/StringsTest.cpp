#include "common/Strings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StripNullAndColon, OnlyTheFirstColonFromPositionThreeGoes)
{
    const struct { QString in, out; } cases[] = {
        {u"F:\\DATA\\"_s, u"F:\\DATA\\"_s},
        {u"SRV\\VOL1:DATA\\"_s, u"SRV\\VOL1DATA\\"_s},
        {u"AB:\\X:Y\\"_s, u"AB\\X:Y\\"_s},
        {QString(u"  /srv/qv/  "_s) + QChar(0) + u"garbage:"_s, u"/srv/qv/"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::StripNullAndColon(c.in), c.out) << c.in.toStdString();
}
