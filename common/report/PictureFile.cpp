/*
 * Reads a picture's bytes from the local, resolved form of the path and decodes them;
 * pictureOrNone turns any read failure into a null image.
 */
#include "PictureFile.h"

#include "common/files/Paths.h"
#include "common/TextFile.h"

namespace qv {

Expected<QImage> readPicture(const QString& path)
{
    const Expected<QByteArray> bytes = readFileBytes(resolvePath(localPath(path)));
    if (!bytes)
        return bytes.status();
    return QImage::fromData(*bytes);
}

QImage pictureOrNone(const QString& path)
{
    const Expected<QImage> picture = readPicture(path);
    return picture ? *picture : QImage();
}

} // namespace qv
