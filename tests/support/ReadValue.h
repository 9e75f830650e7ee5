#pragma once

#include "common/Result.h"

#include <QString>
#include <optional>

namespace qv::test {

// What a read that may be refused gave, for comparing with the value a test expects: the value, or
// "refused: <why>", so that a refusal never compares equal to a value and shows in the failure.
inline QString valueOf(const qv::Expected<QString>& read)
{
    return read ? *read : QStringLiteral("refused: ") + read.error();
}

// The same for a read that may also find nothing: "(none)" then.
inline QString valueOf(const qv::Expected<std::optional<QString>>& read)
{
    if (!read)
        return QStringLiteral("refused: ") + read.error();
    return read.value().value_or(QStringLiteral("(none)"));
}

} // namespace qv::test
