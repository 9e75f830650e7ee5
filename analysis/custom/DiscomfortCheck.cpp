/*
 * Evaluates the discomfort filter for one subject day. compareWith turns an operator text into a
 * comparison, and CheckDiscomfort picks which of the three survey scores, or the change between
 * them, goes on its left.
 */
#include "DiscomfortCheck.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace pellaxis {

std::optional<bool> compareWith(const QString& op, double left, double right)
{
    if (op == u"<")
        return left < right;
    if (op == u"<=")
        return left <= right;
    if (op == u"=")
        return left == right;
    if (op == u">")
        return left > right;
    if (op == u">=")
        return left >= right;
    if (op == u"<>")
        return left != right;
    return std::nullopt;
}

bool CheckDiscomfort(SurveyScore begin, SurveyScore middle, SurveyScore end, const QString& filterType,
                     const QString& op, std::int16_t value)
{
    // Comparing 0 with 0 only tests that op is one of the six operators, so the later dereferences
    // of compareWith never meet nullopt.
    if (!compareWith(op, 0, 0))
        return false;
    const auto holds = [&](SurveyScore score) { return score && *compareWith(op, *score, value); };
    const std::array<SurveyScore, 3> all{begin, middle, end};

    if (filterType == u"at beginning of shift")
        return holds(begin);
    if (filterType == u"at middle of shift")
        return holds(middle);
    if (filterType == u"at end of shift")
        return holds(end);
    if (filterType == u"change over shift") {
        if (!begin || !end)
            return false;
        // E.g. begin 3, end 7, op ">" and value 2: 7 - 3 = 4, which is > 2, so the day passes.
        return *compareWith(op, double(*end) - double(*begin), value);
    }
    if (filterType == u"anytime in shift")
        return std::any_of(all.begin(), all.end(), holds);
    if (filterType == u"never in shift")
        return std::none_of(all.begin(), all.end(), holds);
    return false;
}

} // namespace pellaxis
