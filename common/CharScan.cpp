#include "CharScan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {

namespace {

#ifdef __SSE2__
constexpr qsizetype Lane = 8; // characters in sixteen bytes

// Two bits for each of eight characters: set where it is c.
unsigned matches(const char16_t* at, __m128i c)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), c)));
}

// Whether any of 4 lanes from at holds c (match) or any does not (!match).
bool anyOf4(const char16_t* at, __m128i c, bool match)
{
    const auto lane = [c](const char16_t* p) {
        return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), c);
    };
    if (match) {
        const __m128i any = _mm_or_si128(_mm_or_si128(lane(at), lane(at + Lane)),
                                         _mm_or_si128(lane(at + 2 * Lane), lane(at + 3 * Lane)));
        return _mm_movemask_epi8(any) != 0;
    }
    const __m128i all = _mm_and_si128(_mm_and_si128(lane(at), lane(at + Lane)),
                                      _mm_and_si128(lane(at + 2 * Lane), lane(at + 3 * Lane)));
    return _mm_movemask_epi8(all) != 0xFFFF;
}
#endif

// The first character from from on that is c (match) or is not (!match), or the text's size.
qsizetype scan(QStringView text, char16_t c, qsizetype from, bool match)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* p = begin + std::min(std::max<qsizetype>(from, 0), text.size());
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(c));
    for (; end - p >= 4 * Lane && !anyOf4(p, wanted, match); p += 4 * Lane) {
    }
    for (; end - p >= Lane; p += Lane) {
        const unsigned found = match ? matches(p, wanted) : ~matches(p, wanted) & 0xFFFF;
        if (found != 0)
            return p - begin + std::countr_zero(found) / 2;
    }
#endif
    while (p < end && (*p == c) != match)
        ++p;
    return p - begin;
}

} // namespace

qsizetype findChar(QStringView text, char16_t c, qsizetype from)
{
    const qsizetype at = scan(text, c, from, true);
    return at < text.size() ? at : -1;
}

qsizetype endOfRun(QStringView text, char16_t c, qsizetype from)
{
    return scan(text, c, from, false);
}

qsizetype findChar(QLatin1StringView bytes, char16_t c, qsizetype from)
{
    from = std::min(std::max<qsizetype>(from, 0), bytes.size());
    const auto* found = static_cast<const char*>(std::memchr(bytes.data() + from, char(c), size_t(bytes.size() - from)));
    return found ? found - bytes.data() : -1;
}

qsizetype endOfRun(QLatin1StringView bytes, char16_t c, qsizetype from)
{
    qsizetype at = std::min(std::max<qsizetype>(from, 0), bytes.size());
    while (at < bytes.size() && bytes.data()[at] == char(c))
        ++at;
    return at;
}

} // namespace qv
