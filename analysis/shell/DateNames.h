#pragma once

#include "common/Language.h"

#include <QString>

namespace pellaxis {

// Replaces the first English weekday name found (Monday to Sunday, in that order, exact case,
// its first occurrence) by the language's text 206..212; the text unchanged when none is found.
QString TranslateDayName(const QString& dateText, const qv::Language& language);
// The weekday as above, then the first English month name found (January to December) by the
// language's text 194..205.
QString TranslateDateNames(const QString& dateText, const qv::Language& language);

} // namespace pellaxis
