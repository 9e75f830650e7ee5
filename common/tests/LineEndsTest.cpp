#include "common/LineEnds.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

namespace {

// The scans done one byte at a time, as the fast ones must agree with.
qsizetype plainFindLineEnd(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n')
            return i;
    return bytes.size();
}

qsizetype plainSkipLineEnds(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\r' && bytes[i] != '\n')
            return i;
    return bytes.size();
}

qint64 plainCountLineEnds(const QByteArray& bytes, bool& afterCr)
{
    qint64 lines = 0;
    for (const char c : bytes) {
        if (c == '\r' || (c == '\n' && !afterCr))
            ++lines;
        afterCr = c == '\r';
    }
    return lines;
}

QByteArray at(qsizetype size, qsizetype position, const QByteArray& bytes, char filler = 'x')
{
    QByteArray out(size, filler);
    out.replace(position, bytes.size(), bytes);
    return out;
}

// Inputs whose line ends fall on either side of the sixteen-byte lanes, and a CR LF pair split by
// a lane's edge, runs longer than four lanes or than 255 lanes, besides a deterministic mix of text
// and line ends of many lengths.
QList<QByteArray> inputs()
{
    QList<QByteArray> cases = {
        "",
        "x",
        "\r",
        "\n",
        "\r\n",
        "\n\r",
        QByteArray(16, 'x'),
        QByteArray(16, '\n'),
        QByteArray(33, '\r'),
        QByteArray("\r\n").repeated(20),
        at(16, 15, "\r"),
        at(17, 16, "\n"),
        at(32, 15, "\r\n"),
        at(32, 31, "\r"),
        at(48, 0, QByteArray(47, '\n')),
        at(40, 8, QByteArray(16, '\r')),
        at(40, 0, QByteArray(31, '\n'), '\r'),
        at(40, 3, "\x80\xFF", '\0'),
        // Longer than the 255 lanes whose counts are summed together.
        QByteArray(255 * 16 + 40, '\n'),
        QByteArray("\r\n").repeated(2100),
        at(5000, 4079, "\r\n", '\r'),
    };
    // One byte of the other kind at each place of the four-lane blocks the scans pass over first.
    for (const qsizetype place : {0, 15, 16, 47, 63, 64, 65, 100, 127, 129}) {
        cases << at(130, place, "a", '\n') << at(130, place, "\r") << at(130, place, "\n");
        cases << at(130, place, "\r", '\n');
    }
    quint32 seed = 12345;
    // Mostly line ends, so that runs of them cross the lanes' edges.
    const char alphabet[] = {'a', '\r', '\n', '\r', '\n', '\0', '\x8D'};
    for (int length = 0; length < 80; ++length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes += alphabet[(seed >> 16) % sizeof alphabet];
        }
        cases << bytes;
    }
    return cases;
}

} // namespace

TEST(LineEnds, FastScansAgreeWithAByteByByteScan)
{
    // Every input from every start within a lane, so that each byte lies once at each position.
    for (const QByteArray& input : inputs()) {
        for (qsizetype offset = 0; offset <= std::min<qsizetype>(16, input.size()); ++offset) {
            const QByteArray bytes = input.mid(offset);
            const char* begin = bytes.constData();
            const char* end = begin + bytes.size();
            const std::string name = input.toHex().toStdString() + " from " + std::to_string(offset);
            EXPECT_EQ(qv::findLineEnd(begin, end) - begin, plainFindLineEnd(bytes)) << name;
            EXPECT_EQ(qv::skipLineEnds(begin, end) - begin, plainSkipLineEnds(bytes)) << name;
            for (const bool crBefore : {false, true}) {
                bool fast = crBefore;
                bool plain = crBefore;
                EXPECT_EQ(qv::countLineEnds(begin, end, fast), plainCountLineEnds(bytes, plain))
                    << name << (crBefore ? " after a CR" : "");
                EXPECT_EQ(fast, plain) << name << (crBefore ? " after a CR" : "");
            }
            if (bytes.size() >= 64) {
                quint64 plainMask = 0;
                for (int i = 0; i < 64; ++i)
                    if (bytes[i] == '\r' || bytes[i] == '\n')
                        plainMask |= quint64(1) << i;
                EXPECT_EQ(qv::lineEndMask(begin), plainMask) << name;
            }
        }
    }
}
