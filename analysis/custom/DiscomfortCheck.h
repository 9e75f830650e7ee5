#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace pellaxis {

// A score of one survey of a working day; nullopt when no survey of that part of the day was
// answered (which is not the same as a score of 0).
using SurveyScore = std::optional<std::int32_t>;

// The discomfort filter: whether a subject day with these scores passes filterType ("at
// beginning of shift", "at middle of shift", "at end of shift", "change over shift", "anytime in
// shift", "never in shift") with the operator op ("<", "<=", "=", ">", ">=", "<>") and value,
// the score (or change) on the left. A test that needs a missing survey fails; "anytime" and
// "never" look at the surveys present; an unknown type or operator fails every test.
bool CheckDiscomfort(SurveyScore begin, SurveyScore middle, SurveyScore end, const QString& filterType,
                     const QString& op, std::int16_t value);

// The comparison of a filter: left op right; nullopt for an operator that is none of the six.
std::optional<bool> compareWith(const QString& op, double left, double right);

} // namespace pellaxis
