// Loops over text that is mostly ASCII in short fields, for the clipboard's
// million-field copies: eight units a step (a machine word, or one SSE2
// register) and the few left one by one, so that a field of ten characters
// costs a couple of steps rather than a vector loop's set-up. Stateless
// functions over UTF-8 bytes or UTF-16.
#pragma once

#include <QtGlobal>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace AsciiText {

inline bool isAscii(const char *bytes, qsizetype count)
{
    quint64 bits = 0;
    qsizetype i = 0;
    for (; i + 8 <= count; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        bits |= word;
    }
    for (; i < count; ++i)
        bits |= quint8(bytes[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

inline bool isAscii(const char16_t *units, qsizetype count)
{
    quint64 bits = 0;
    qsizetype i = 0;
    for (; i + 4 <= count; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, 8);
        bits |= word;
    }
    for (; i < count; ++i)
        bits |= units[i];
    return (bits & 0xff80ff80ff80ff80ull) == 0;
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
