#pragma once

#include "common/Result.h"
#include "common/files/ReadBounds.h"

#include <QImage>
#include <QString>

namespace qv {

// A picture file the programs show (a company logo), read as every file the programs read is:
// found without regard to letter case ('\' taken as '/') and opened without waiting, so that a
// named pipe, a folder, a socket or a device at the name is refused and named for what it is
// ("Cannot read <path>: it is a named pipe, not a file") instead of stopping the program. At most
// PictureBound is read: a larger file is refused, naming its size, without a byte of it read
// (and one that grows past the bound while it is read, after one byte more). The image is then
// decoded from the bytes read; one whose header gives it more pixels than a picture may take in
// memory (PictureMemoryBound) is refused before it is decoded. A file that can be read but holds
// no picture gives a null image.
Expected<QImage> readPicture(const QString& path);

// The picture, or a null image when the file cannot be read or holds none (a report leaves its
// picture cell empty then).
QImage pictureOrNone(const QString& path);

// What readPicture would refuse the file at path for, looked at without reading the picture: what
// stands at the name when it is no file that can be read (see FileOpen.h), its size over the
// bound, or a picture past PictureMemoryBound by its header. Nothing for nothing at the name, and
// for a file that holds no picture (readPicture says that itself).
Status checkPictureSize(const QString& path);

} // namespace qv
