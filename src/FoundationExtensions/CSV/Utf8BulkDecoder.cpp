#include "tabwright/FoundationExtensions/CSV/Utf8BulkDecoder.h"

#include "tabwright/FoundationExtensions/CSV/StreamingTextDecoder.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TABWRIGHT_UTF8_SHUFFLES 1
#endif

namespace Utf8BulkDecoder {

#if defined(TABWRIGHT_UTF8_SHUFFLES)
namespace {

// A step's window is sixteen bytes from a character's first byte. Where the
// characters of its first twelve bytes end (bit k: byte k is a character's
// last) picks a step: the characters from the window's start up to the
// first of four bytes, the last ending in those twelve bytes or the eighth.
// Each unit k of the step is made from the character's last two bytes,
// `pairs` putting the last in the unit's low byte and the one before (if
// any) in its high byte, and the first byte of a three-byte character,
// which `leads` puts in the low byte of a unit of its own.
struct Shuffles
{
    alignas(16) std::array<quint8, 16> pairs;
    alignas(16) std::array<quint8, 16> leads;
};

struct Step
{
    quint8 consumed = 0;   // bytes
    quint8 units = 0;      // 0: a four-byte character comes first
};

constexpr int kMaskBits = 12;
constexpr int kSteps = 1 << kMaskBits;
constexpr quint8 kZero = 0x80;   // a shuffle index that gives a zero byte

struct Tables
{
    std::array<Shuffles, kSteps> shuffles{};
    std::array<Step, kSteps> steps{};
};

constexpr Tables makeTables()
{
    Tables tables;
    for (int ends = 0; ends < kSteps; ++ends) {
        Shuffles &shuffles = tables.shuffles[size_t(ends)];
        for (quint8 &index : shuffles.pairs)
            index = kZero;
        for (quint8 &index : shuffles.leads)
            index = kZero;
        int begin = 0;
        int unit = 0;
        while (unit < 8) {
            int end = begin;
            while (end < kMaskBits && !(ends & (1 << end)))
                ++end;
            const int length = end - begin + 1;
            if (end == kMaskBits || length > 3)
                break;
            shuffles.pairs[size_t(2 * unit)] = quint8(end);
            if (length >= 2)
                shuffles.pairs[size_t(2 * unit + 1)] = quint8(end - 1);
            if (length == 3)
                shuffles.leads[size_t(2 * unit)] = quint8(end - 2);
            begin = end + 1;
            ++unit;
        }
        tables.steps[size_t(ends)] = Step{quint8(begin), quint8(unit)};
    }
    return tables;
}

constexpr Tables kTables = makeTables();

__attribute__((target("ssse3"))) qsizetype decodeWithShuffles(const char *bytes, qsizetype size, qsizetype readable,
                                                               char16_t *out)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes);
    const __m128i zero = _mm_setzero_si128();
    // Continuation bytes, 0x80-0xBF, are those below 0xC0 taken as signed.
    const __m128i firstOfNonContinuation = _mm_set1_epi8(char(0xC0));
    char16_t *target = out;
    qsizetype i = 0;
    while (i < size && i + 16 <= readable) {
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const qsizetype left = size - i;
        unsigned nonAscii = unsigned(_mm_movemask_epi8(window));
        if (left < 16)
            nonAscii &= (1u << left) - 1;
        if (nonAscii == 0) {
            // Sixteen units, of which those past the text do not count.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_unpacklo_epi8(window, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + 8), _mm_unpackhi_epi8(window, zero));
            const qsizetype taken = left < 16 ? left : 16;
            target += taken;
            i += taken;
            continue;
        }
        const unsigned continuation = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(window, firstOfNonContinuation)));
        // A byte ends a character when the next one begins one; the text's
        // last byte ends one whatever follows it.
        unsigned ends = (~continuation & 0xFFFF) >> 1;
        if (left <= kMaskBits)
            ends = (ends & ((1u << left) - 1)) | (1u << (left - 1));
        ends &= kSteps - 1;
        const Step step = kTables.steps[ends];
        if (step.units == 0) {
            // A four-byte character: a pair of surrogates.
            char32_t codePoint = s[i] & 0x07;
            for (int k = 1; k < 4; ++k)
                codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
            *target++ = char16_t(0xD7C0 + (codePoint >> 10));
            *target++ = char16_t(0xDC00 | (codePoint & 0x3FF));
            i += 4;
            continue;
        }
        const Shuffles &shuffles = kTables.shuffles[ends];
        const __m128i pairs =
            _mm_shuffle_epi8(window, _mm_load_si128(reinterpret_cast<const __m128i *>(shuffles.pairs.data())));
        const __m128i leads =
            _mm_shuffle_epi8(window, _mm_load_si128(reinterpret_cast<const __m128i *>(shuffles.leads.data())));
        // Last byte: 7 bits of ASCII or 6 of a continuation byte; the one
        // before: 5 bits of a two-byte first byte or 6 of a continuation
        // byte (its sixth bit is 0 in the first byte); a three-byte first
        // byte: 4 bits, the rest shifted out.
        const __m128i units = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(pairs, _mm_set1_epi16(0x7F)),
                         _mm_and_si128(_mm_srli_epi16(pairs, 2), _mm_set1_epi16(0x0FC0))),
            _mm_slli_epi16(leads, 12));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target), units);
        target += step.units;
        i += step.consumed;
    }
    if (i < size)
        target += StreamingTextDecoder::decodeValidUtf8(reinterpret_cast<const char *>(s + i), size - i, target);
    return target - out;
}

const bool kShuffles = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

} // namespace
#endif

bool shuffles()
{
#if defined(TABWRIGHT_UTF8_SHUFFLES)
    return kShuffles;
#else
    return false;
#endif
}

namespace {

qsizetype decodeStepwise(const char *bytes, qsizetype size, qsizetype, char16_t *out)
{
    return StreamingTextDecoder::decodeValidUtf8(bytes, size, out);
}

} // namespace

Function function()
{
#if defined(TABWRIGHT_UTF8_SHUFFLES)
    if (kShuffles)
        return decodeWithShuffles;
#endif
    return decodeStepwise;
}

qsizetype decode(const char *bytes, qsizetype size, qsizetype readable, char16_t *out)
{
    return function()(bytes, size, readable, out);
}

} // namespace Utf8BulkDecoder
