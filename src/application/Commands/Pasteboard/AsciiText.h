// Loops over text that is mostly ASCII in short fields, for the clipboard's
// million-field copies: eight units a step (a machine word, or one SSE2
// register) and the few left one by one, so that a field of ten characters
// costs a couple of steps rather than a vector loop's set-up. Stateless
// functions over UTF-8 bytes or UTF-16.
#pragma once

#include <QtGlobal>

#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace AsciiText {

// Whether all of `units` (UTF-8 bytes or UTF-16) are below 0x80.
template <typename Unit>
bool isAscii(const Unit *units, qsizetype count)
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr qsizetype kUnitsPerWord = 8 / qsizetype(sizeof(Unit));
    constexpr quint64 kNonAsciiBits = sizeof(Unit) == 1 ? 0x8080808080808080ull : 0xff80ff80ff80ff80ull;
    quint64 bits = 0;
    qsizetype i = 0;
    for (; i + kUnitsPerWord <= count; i += kUnitsPerWord) {
        quint64 word;
        std::memcpy(&word, units + i, 8);
        bits |= word;
    }
    for (; i < count; ++i)
        bits |= std::make_unsigned_t<Unit>(units[i]);
    return (bits & kNonAsciiBits) == 0;
}

// ASCII bytes to UTF-16.
inline void widen(const char *from, qsizetype count, char16_t *to)
{
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= count; i += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    }
#endif
    for (; i < count; ++i)
        to[i] = char16_t(quint8(from[i]));
}

// ASCII UTF-16 to bytes.
inline void narrow(const char16_t *from, qsizetype count, char *to)
{
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= count; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(units, units));
    }
#endif
    for (; i < count; ++i)
        to[i] = char(from[i]);
}

} // namespace AsciiText
