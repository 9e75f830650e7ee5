#pragma once

#include "common/Result.h"

#include <QImage>
#include <QString>

namespace qv {

// A picture file the reports show (a company logo), read as every file the programs read is:
// found without regard to letter case ('\' taken as '/') and opened without waiting, so that a
// named pipe, a folder, a socket or a device at the name is refused and named for what it is
// ("Cannot read <path>: it is a named pipe, not a file") instead of stopping the program; the
// image is then decoded from the bytes read. A file that can be read but holds no picture gives
// a null image.
Expected<QImage> readPicture(const QString& path);

// The picture, or a null image when the file cannot be read or holds none (a report leaves its
// picture cell empty then).
QImage pictureOrNone(const QString& path);

} // namespace qv
