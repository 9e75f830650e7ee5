/*
 * Reads a picture through the file layer within PictureBound, checks the pixel size its header
 * declares against PictureMemoryBound, and only then decodes it. pictureMemory is shared:
 * readPicture applies it to the bytes read, and checkPictureSize applies it to an open file
 * without decoding.
 */
#include "PictureFile.h"

#include "common/TextFile.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/files/ReadBounds.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QString localFile(const QString& path)
{
    return resolvePath(localPath(path));
}

// The refusal of a picture whose header gives it a size past PictureMemoryBound, else nothing.
Status pictureMemory(QImageReader& reader, const QString& path)
{
    const QSize size = reader.size();
    // A header the reader cannot size gives no refusal; decoding then decides.
    if (!size.isValid())
        return {};
    // Four bytes a pixel, as the programs hold a picture to show it.
    const qint64 bytes = qint64(size.width()) * qint64(size.height()) * 4;
    if (bytes <= PictureMemoryBound)
        return {};
    // The English locale groups digits the same way on every system, so 12000 reads 12,000.
    const QLocale english(QLocale::English);
    return Status::failure(u"%1 holds a picture of %2 x %3 pixels, more than the %4 a picture may take in memory "
                           u"here; it is not shown."_s.arg(path, english.toString(size.width()),
                                                           english.toString(size.height()),
                                                           fileSizeText(PictureMemoryBound)));
}

} // namespace

Expected<QImage> readPicture(const QString& path)
{
    const QString local = localFile(path);
    Expected<QByteArray> bytes = readFileBytes(local, PictureBound);
    if (!bytes)
        return bytes.status();
    QBuffer buffer(&bytes.value());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (const Status fits = pictureMemory(reader, local); !fits)
        return fits;
    QImage image;
    // Bytes that do not decode give a null image as a success, not a failure.
    if (!reader.read(&image))
        return QImage();
    return image;
}

QImage pictureOrNone(const QString& path)
{
    const Expected<QImage> picture = readPicture(path);
    return picture ? *picture : QImage();
}

Status checkPictureSize(const QString& path)
{
    const QString local = localFile(path);
    const OpenedFile opened = openFileForReading(local);
    if (opened.fd < 0)
        return opened.error == ENOENT ? Status() : opened.status;
    QFile file;
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return {};
    }
    if (const qint64 size = file.size(); size > PictureBound.bytes)
        return Status::failure(tooLargeText(local, size, PictureBound) + u"; it is not read."_s);
    // The reader looks at the picture's header only.
    QImageReader reader(&file);
    return pictureMemory(reader, local);
}

} // namespace qv
