#include "ReadBounds.h"

#include "SizeCheck.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

std::atomic<qint64> bytesRead{0};
std::function<void(const QString&)> sizeLookedAt;

// size in the unit, with one decimal below 100 of them unless it is 0.
QString inUnit(qint64 size, qint64 unit, const QString& name)
{
    const double value = double(size) / double(unit);
    QString number = value >= 100 ? QString::number(qRound64(value)) : QString::number(value, 'f', 1);
    if (number.endsWith(u".0"_s))
        number.chop(2);
    return u"%1 %2"_s.arg(number, name);
}

QString roundedSize(qint64 size)
{
    if (size >= 1024 * MegaByte)
        return inUnit(size, 1024 * MegaByte, u"GB"_s);
    if (size >= MegaByte)
        return inUnit(size, MegaByte, u"MB"_s);
    if (size >= 1024)
        return inUnit(size, 1024, u"KB"_s);
    return size == 1 ? u"1 byte"_s : u"%1 bytes"_s.arg(size);
}

} // namespace

QString fileSizeText(qint64 size, qint64 bound)
{
    const QString text = roundedSize(size);
    if (bound >= 0 && size != bound && text == roundedSize(bound))
        return u"%1 bytes"_s.arg(size);
    return text;
}

QString tooLargeText(const QString& path, qint64 size, const ReadBound& bound)
{
    return u"%1 is %2, more than the %3 %4 may hold here"_s.arg(path, fileSizeText(size, bound.bytes),
                                                                   fileSizeText(bound.bytes), bound.what);
}

Status refuseOverBound(int fd, const QString& path, const ReadBound& bound, qint64& told, int* error)
{
    struct stat info{};
    told = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    if (told <= bound.bytes)
        return {};
    if (error)
        *error = EFBIG;
    return Status::failure(tooLargeText(path, told, bound) + u"; it is not read."_s);
}

Expected<QByteArray> readBounded(int fd, const QString& path, const ReadBound& bound, int* error)
{
    if (error)
        *error = 0;
    const qint64 most = bound.bytes + 1;
    qint64 told = 0;
    // A file that says it holds more is refused without a byte read.
    if (const Status refused = refuseOverBound(fd, path, bound, told, error); !refused)
        return refused;
    struct stat info{};
    afterSizeLookedAt(path);
    // Room for what the file said it holds and one byte more, to see its end: a file that grows
    // meanwhile is read on into a larger array, up to one byte past the bound.
    QByteArray bytes;
    bytes.resize(std::min<qint64>(most, std::max<qint64>(told + 1, 4096)));
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= most)
                break;
            bytes.resize(std::min<qint64>(most, got * 2));
        }
        int failed = 0;
        const qint64 want = bytes.size() - got;
        const qint64 n = readAt(fd, bytes.data() + got, want, got, &failed);
        if (failed != 0) {
            if (error)
                *error = failed;
            return Expected<QByteArray>::failure(u"Cannot read %1: %2"_s.arg(path, qt_error_string(failed)));
        }
        got += n;
        if (n < want)
            break; // the end of the file
    }
    if (got > bound.bytes) {
        if (error)
            *error = EFBIG;
        // The size the file has now, or at least what was read of it.
        const qint64 size = ::fstat(fd, &info) == 0 ? std::max<qint64>(info.st_size, got) : got;
        return Expected<QByteArray>::failure(tooLargeText(path, size, bound) + u"; it is not read."_s);
    }
    bytes.resize(got);
    return bytes;
}

qint64 readAt(int fd, char* into, qint64 want, qint64 offset, int* error)
{
    if (error)
        *error = 0;
    qint64 got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, into + got, size_t(want - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && error)
            *error = errno;
        if (n <= 0)
            break;
        got += n;
    }
    countBytesRead(got);
    return got;
}

qint64 bytesReadFromFiles()
{
    return bytesRead.load();
}

void countBytesRead(qint64 n)
{
    bytesRead.fetch_add(n);
}

void setAfterSizeLookedAt(std::function<void(const QString& path)> step)
{
    sizeLookedAt = std::move(step);
}

void afterSizeLookedAt(const QString& path)
{
    if (sizeLookedAt)
        sizeLookedAt(path);
}

} // namespace qv
