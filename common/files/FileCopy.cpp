#include "FileCopy.h"

#include "FileReplacement.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The piece of a block that is looked at for NUL bytes only: the block of most file systems.
constexpr qsizetype Piece = 4096;
constexpr qsizetype Block = 16 * Piece;

bool allNul(const char* at, qsizetype size)
{
    static const char zeros[Piece] = {};
    return std::memcmp(at, zeros, size_t(size)) == 0;
}

} // namespace

ReadBound userFileBound(const QString& fileName)
{
    const QString upper = fileName.toUpper();
    if (upper == u"LAST.INI"_s || upper == u"QVSETUP.DEF"_s || upper == u"QVNET.DEF"_s)
        return SettingsBound;
    if (upper == u"PRNOTES.TXT"_s)
        return NotesLogBound;
    return DayLogBound;
}

Status copyOpenFile(int fd, const QString& from, const QString& to, const ReadBound& bound)
{
    const auto failed = [&from](const QString& why) { return Status::failure(u"Cannot copy %1: %2"_s.arg(from, why)); };
    struct stat source{};
    if (::fstat(fd, &source) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(qt_error_string(error));
    }
    const auto tooLarge = [&](qint64 size) {
        ::close(fd);
        return Status::failure(tooLargeText(from, size, bound) + u"; it is not copied."_s);
    };
    if (qint64(source.st_size) > bound.bytes)
        return tooLarge(source.st_size);

    // What stands at the target is judged by the rule of saves when the replacement opens.
    FileReplacement out(to);
    out.takeAttributesOf(source);
    if (const Status made = out.open(); !made) {
        ::close(fd);
        return failed(made.error());
    }
    const qint64 most = bound.bytes + 1; // a byte past the bound shows a file that grew past it
    QByteArray block(Block, Qt::Uninitialized);
    qint64 at = 0;
    bool asksHoles = true;
    Status status;
    for (bool more = true; more && status && at < most;) {
        qint64 dataEnd = most;
        if (asksHoles) {
            const off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // a hole to the end of the file
            if (data < 0) {
                asksHoles = false;
            } else {
                const qint64 next = std::min<qint64>(data, most);
                status = out.leaveHole(next - at);
                at = next;
                const off_t hole = ::lseek(fd, off_t(at), SEEK_HOLE);
                dataEnd = hole < 0 ? most : std::min<qint64>(hole, most);
                if (dataEnd <= at) // the file changed between the two questions: read on
                    dataEnd = std::min<qint64>(at + Block, most);
            }
        }
        while (status && at < dataEnd) {
            int error = 0;
            const qint64 got = readAt(fd, block.data(), std::min<qint64>(Block, dataEnd - at), at, &error);
            if (error != 0) {
                status = failed(qt_error_string(error));
                break;
            }
            if (got == 0) {
                more = false; // the file ended sooner than the file system said
                break;
            }
            for (qsizetype piece = 0; piece < got && status; piece += Piece) {
                const qsizetype size = std::min<qsizetype>(Piece, got - piece);
                const char* bytes = block.constData() + piece;
                status = allNul(bytes, size) ? out.leaveHole(size) : out.write(QByteArrayView(bytes, size));
            }
            at += got;
        }
    }
    // A hole to the end: the copy ends in one as long.
    struct stat now{};
    const qint64 size = ::fstat(fd, &now) == 0 ? qint64(now.st_size) : at;
    if (status && size > at) {
        const qint64 end = std::min(size, most);
        status = out.leaveHole(end - at);
        at = end;
    }
    if (status && at > bound.bytes)
        return tooLarge(std::max(size, at));
    ::close(fd);
    if (!status)
        return status.error().startsWith(u"Cannot copy "_s) ? status : failed(status.error());
    if (const Status done = out.commit(); !done)
        return failed(done.error());
    return {};
}

} // namespace qv
