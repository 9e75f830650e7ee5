#include "LineEnds.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {

namespace {

#ifdef __SSE2__
constexpr qsizetype Lane = 16;

struct LineEndMasks
{
    unsigned cr; // bit i: byte i of the sixteen is a CR
    unsigned lf;
};

LineEndMasks lineEndMasks(const char* at)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return {unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))),
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))};
}
#endif

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

const char* findLineEnd(const char* from, const char* to)
{
    const char* p = from;
#ifdef __SSE2__
    for (; to - p >= Lane; p += Lane) {
        const LineEndMasks m = lineEndMasks(p);
        if (const unsigned ends = m.cr | m.lf)
            return p + std::countr_zero(ends);
    }
#endif
    for (; p < to; ++p) {
        if (isLineEnd(*p))
            return p;
    }
    return to;
}

const char* skipLineEnds(const char* from, const char* to)
{
    const char* p = from;
#ifdef __SSE2__
    for (; to - p >= Lane; p += Lane) {
        const LineEndMasks m = lineEndMasks(p);
        if (const unsigned others = ~(m.cr | m.lf) & 0xFFFF)
            return p + std::countr_zero(others);
    }
#endif
    for (; p < to; ++p) {
        if (!isLineEnd(*p))
            return p;
    }
    return to;
}

qint64 countLineEnds(const char* from, const char* to, bool& afterCr)
{
    qint64 lines = 0;
    const char* p = from;
#ifdef __SSE2__
    unsigned crBefore = afterCr ? 1 : 0; // the CR before the sixteen bytes, as bit 0
    for (; to - p >= Lane; p += Lane) {
        const LineEndMasks m = lineEndMasks(p);
        lines += std::popcount(m.cr | (m.lf & ~((m.cr << 1) | crBefore)));
        crBefore = m.cr >> (Lane - 1);
    }
    afterCr = crBefore != 0;
#endif
    for (; p < to; ++p) {
        if (*p == '\r' || (*p == '\n' && !afterCr))
            ++lines;
        afterCr = *p == '\r';
    }
    return lines;
}

} // namespace qv
