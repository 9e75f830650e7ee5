#include "LineEnds.h"

#include <algorithm>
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

#ifdef __SSE2__
// The line ends among sixteen bytes, a byte each.
__m128i lineEndBytes(const char* at)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
}

// How many of sixteen bits are set, without the library call the baseline processor needs.
unsigned bitsSet(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x5555);
    mask = (mask & 0x3333) + ((mask >> 2) & 0x3333);
    mask = (mask + (mask >> 4)) & 0x0F0F;
    return (mask + (mask >> 8)) & 0x1F;
}
#endif

} // namespace

namespace {

// The first byte from `from` that is a line end (Wanted true) or that is not one (Wanted false).
template <bool Wanted>
const char* firstWhereLineEndIs(const char* from, const char* to)
{
    const char* p = from;
#ifdef __SSE2__
    // The bytes of sixteen whose answer is Wanted, a bit each.
    const auto wanted = [](__m128i ends) {
        const unsigned mask = unsigned(_mm_movemask_epi8(ends));
        return Wanted ? mask : ~mask & 0xFFFF;
    };
    // Four lanes at a time while none holds a wanted byte, then the lane that does.
    for (; to - p >= 4 * Lane; p += 4 * Lane) {
        const __m128i a = lineEndBytes(p), b = lineEndBytes(p + Lane);
        const __m128i c = lineEndBytes(p + 2 * Lane), d = lineEndBytes(p + 3 * Lane);
        const __m128i all = Wanted ? _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))
                                   : _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d));
        if (wanted(all) != 0)
            break;
    }
    for (; to - p >= Lane; p += Lane) {
        if (const unsigned found = wanted(lineEndBytes(p)))
            return p + std::countr_zero(found);
    }
#endif
    for (; p < to; ++p) {
        if (isLineEnd(*p) == Wanted)
            return p;
    }
    return to;
}

} // namespace

const char* findLineEnd(const char* from, const char* to)
{
    return firstWhereLineEndIs<true>(from, to);
}

const char* afterFirstLineEnd(const char* from, const char* to)
{
    const char* end = findLineEnd(from, to);
    if (end == to)
        return nullptr;
    return *end == '\r' && end + 1 < to && end[1] == '\n' ? end + 2 : end + 1;
}

const char* skipLineEnds(const char* from, const char* to)
{
    return firstWhereLineEndIs<false>(from, to);
}

qint64 countLineEnds(const char* from, const char* to, bool& afterCr)
{
    qint64 lines = 0;
    const char* p = from;
#ifdef __SSE2__
    if (to - p >= Lane) {
        // The first sixteen bytes by their masks, the CR before them as bit 0 ...
        const LineEndMasks m = lineEndMasks(p);
        lines += bitsSet(m.cr | (m.lf & ~((m.cr << 1) | (afterCr ? 1u : 0u))));
        p += Lane;
        // ... then sixteen at a time with the byte before each read beside them: a line end is a
        // CR, or an LF after another byte. A byte's count is summed in its lane for up to 255
        // rounds, then the lanes are added up: a file of nothing but line ends costs no more
        // than one without any.
        const __m128i zero = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        while (to - p >= Lane) {
            const qsizetype rounds = std::min<qsizetype>((to - p) / Lane, 255);
            __m128i counts = zero;
            for (qsizetype k = 0; k < rounds; ++k, p += Lane) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
                const __m128i ends =
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, cr),
                                 _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf)));
                counts = _mm_sub_epi8(counts, ends);
            }
            const __m128i sums = _mm_sad_epu8(counts, zero);
            lines += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        }
        afterCr = p[-1] == '\r';
    }
#endif
    for (; p < to; ++p) {
        if (*p == '\r' || (*p == '\n' && !afterCr))
            ++lines;
        afterCr = *p == '\r';
    }
    return lines;
}

quint64 lineEndMask(const char* at)
{
    quint64 mask = 0;
#ifdef __SSE2__
    for (int lane = 0; lane < 4; ++lane)
        mask |= quint64(unsigned(_mm_movemask_epi8(lineEndBytes(at + lane * Lane)))) << (lane * Lane);
#else
    for (int i = 0; i < 64; ++i)
        mask |= quint64(isLineEnd(at[i])) << i;
#endif
    return mask;
}

} // namespace qv
