// Loops over text that is mostly ASCII in short fields, for the million-field
// passes of the CSV reader and the clipboard: eight units a step (a machine
// word, or one SSE2 register), the last step overlapping the one before, so
// that a field of ten characters costs two steps rather than a vector loop's
// set-up. Stateless functions over UTF-8 bytes or UTF-16.
#pragma once

#include <QtGlobal>

#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace AsciiText {

// Calls step(at) for steps of `Width` units that cover `count` (at least
// `Width`) units, the last step overlapping the one before.
template <qsizetype Width, typename Step>
void coverInSteps(qsizetype count, Step step)
{
    for (qsizetype at = 0; at + Width < count; at += Width)
        step(at);
    step(count - Width);
}

// Whether all of `units` (UTF-8 bytes or UTF-16) are below 0x80. The last
// word overlaps the one before rather than ending in a loop of single units.
template <typename Unit>
bool isAscii(const Unit *units, qsizetype count)
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr qsizetype kUnitsPerWord = 8 / qsizetype(sizeof(Unit));
    constexpr qsizetype kUnitsPerHalf = kUnitsPerWord / 2;
    constexpr quint64 kNonAsciiBits = sizeof(Unit) == 1 ? 0x8080808080808080ull : 0xff80ff80ff80ff80ull;
    const auto load = [units](qsizetype at, size_t bytes) {
        quint64 word = 0;
        std::memcpy(&word, units + at, bytes);
        return word;
    };
    quint64 bits = 0;
    if (count >= kUnitsPerWord) {
        coverInSteps<kUnitsPerWord>(count, [&](qsizetype at) { bits |= load(at, 8); });
    } else if (count >= kUnitsPerHalf) {
        bits = load(0, 4) | load(count - kUnitsPerHalf, 4);
    } else {
        for (qsizetype i = 0; i < count; ++i)
            bits |= std::make_unsigned_t<Unit>(units[i]);
    }
    return (bits & kNonAsciiBits) == 0;
}

// ASCII bytes to UTF-16.
inline void widen(const char *from, qsizetype count, char16_t *to)
{
#ifdef __SSE2__
    if (count >= 8) {
        coverInSteps<8>(count, [from, to](qsizetype at) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + at));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        });
        return;
    }
#endif
    for (qsizetype i = 0; i < count; ++i)
        to[i] = char16_t(quint8(from[i]));
}

// ASCII UTF-16 to bytes.
inline void narrow(const char16_t *from, qsizetype count, char *to)
{
#ifdef __SSE2__
    if (count >= 8) {
        coverInSteps<8>(count, [from, to](qsizetype at) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + at), _mm_packus_epi16(units, units));
        });
        return;
    }
#endif
    for (qsizetype i = 0; i < count; ++i)
        to[i] = char(from[i]);
}

} // namespace AsciiText
