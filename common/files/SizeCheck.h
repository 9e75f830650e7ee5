#pragma once

#include "ReadBounds.h"
#include "common/Result.h"

#include <QString>

namespace qv {

// What every whole-file reader of the file layer does first: looks at the size the file open at fd
// says it has (0 for what is no ordinary file) and refuses it, unread, when that is over the bound:
// "<path> is <size>, more than the <bound> <what> may hold here; it is not read.", *error (when
// given) EFBIG. told gets the size.
Status refuseOverBound(int fd, const QString& path, const ReadBound& bound, qint64& told, int* error);

} // namespace qv
