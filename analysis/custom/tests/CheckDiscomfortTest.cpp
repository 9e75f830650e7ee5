/*
 * A table-driven test of CheckDiscomfort. Each case gives beginning, middle and end scores, a type
 * phrase, an operator and a value, and names the case so a failure shows which row broke.
 */
#include "custom/DiscomfortCheck.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pellaxis::CheckDiscomfort;
using pellaxis::SurveyScore;

namespace {

// An absent score stands for a survey that was not taken, which the cases keep apart from a real
// 0.
const SurveyScore None = std::nullopt;

// One row of the table; name is printed when its expectation fails.
struct Case
{
    const char* name;
    SurveyScore begin, middle, end;
    QString type;
    QString op;
    qint16 value;
    bool expected;
};

TEST(CheckDiscomfortTest, TypesTimesOperators)
{
    // The change cases expect end minus begin: 2 to 5 gives 3 > 2, and 5 to 1 gives -4 < 0.
    // "anytime" holds when any present score passes, "never" when none of the present ones does.
    const Case cases[] = {
        // each part of the day, each operator
        {"begin <", 2, 9, 9, u"at beginning of shift"_s, u"<"_s, 3, true},
        {"begin < fails", 3, 0, 0, u"at beginning of shift"_s, u"<"_s, 3, false},
        {"begin <=", 3, 9, 9, u"at beginning of shift"_s, u"<="_s, 3, true},
        {"middle =", 0, 4, 0, u"at middle of shift"_s, u"="_s, 4, true},
        {"middle <> equal fails", 0, 2, 0, u"at middle of shift"_s, u"<>"_s, 2, false},
        {"middle <> zero passes", 2, 0, 2, u"at middle of shift"_s, u"<>"_s, 2, true},
        {"end > (score left)", 0, 0, 4, u"at end of shift"_s, u">"_s, 3, true},
        {"end > equal fails", 0, 0, 3, u"at end of shift"_s, u">"_s, 3, false},
        {"end >=", 0, 0, 3, u"at end of shift"_s, u">="_s, 3, true},
        {"change >", 2, None, 5, u"change over shift"_s, u">"_s, 2, true},
        {"change negative <", 5, 0, 1, u"change over shift"_s, u"<"_s, 0, true},
        {"anytime: the middle", 1, 6, 1, u"anytime in shift"_s, u">"_s, 5, true},
        {"anytime: none", 1, 2, 1, u"anytime in shift"_s, u">"_s, 5, false},
        {"never: none holds", 1, 2, 1, u"never in shift"_s, u">"_s, 5, true},
        {"never: one holds", 1, 7, 1, u"never in shift"_s, u">"_s, 5, false},
        // a missing survey is no score of 0
        {"missing begin", None, 0, 0, u"at beginning of shift"_s, u"="_s, 0, false},
        {"change without end", 5, 0, None, u"change over shift"_s, u"<"_s, 0, false},
        {"change without begin", None, 0, 5, u"change over shift"_s, u">"_s, 0, false},
        {"anytime = 0 with a survey missing", 3, 3, None, u"anytime in shift"_s, u"="_s, 0, false},
        {"anytime = 0 with a real 0", 3, 0, None, u"anytime in shift"_s, u"="_s, 0, true},
        {"never looks at surveys present", None, 2, None, u"never in shift"_s, u"="_s, 0, true},
        // unknown operators and types fail every test
        {"unknown op, never", 1, 1, 1, u"never in shift"_s, u"=>"_s, 0, false},
        {"unknown op, anytime", 1, 1, 1, u"anytime in shift"_s, u""_s, 1, false},
        {"unknown op, end", 1, 1, 9, u"at end of shift"_s, u"!"_s, 0, false},
        {"empty type", 1, 1, 1, u""_s, u"="_s, 1, false},
        {"type is case-sensitive", 1, 1, 1, u"Anytime in shift"_s, u"="_s, 1, false},
    };
    // Each case's name is streamed into its failure message.
    for (const Case& c : cases)
        EXPECT_EQ(CheckDiscomfort(c.begin, c.middle, c.end, c.type, c.op, c.value), c.expected) << c.name;
}

} // namespace
