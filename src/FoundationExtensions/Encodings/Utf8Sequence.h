// The one check of a UTF-8 byte sequence that both the streaming decoder and
// the encoding guess stand on. Stateless and inline: the decoder calls it for
// every non-ASCII character it reads.
#pragma once

#include <QtGlobal>

#include <array>

namespace Utf8Sequence {

// Length of the complete, well-formed UTF-8 character at s[0] (1 for ASCII),
// 0 when the `available` bytes end inside a character that is well-formed so
// far, -1 when the bytes are not UTF-8. The bounds are those of the Unicode
// standard's table of well-formed byte sequences: no overlong forms, no
// surrogates, nothing past U+10FFFF. `available` is at least 1.
inline int length(const uchar *s, qsizetype available)
{
    const uchar lead = s[0];
    if (lead < 0x80)
        return 1;
    int length;
    uchar secondLow = 0x80;
    uchar secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if (k >= available)
            return 0;
        const uchar low = k == 1 ? secondLow : 0x80;
        const uchar high = k == 1 ? secondHigh : 0xBF;
        if (s[k] < low || s[k] > high)
            return -1;
    }
    return length;
}

// The same for a non-ASCII first byte with at least four bytes readable at
// `s` (so that no character is cut off): the bytes are checked without a
// branch per byte, from a table of what may follow each first byte, which
// spares the mispredicted branches of text that mixes short and long
// characters.
inline int lengthWithRoom(const uchar *s)
{
    struct Lead
    {
        quint8 length = 0;   // 0: no first byte
        quint8 secondLow = 0x80;
        quint8 secondHigh = 0xBF;
    };
    static constexpr std::array<Lead, 256> kLeads = [] {
        std::array<Lead, 256> leads{};
        for (int lead = 0xC2; lead <= 0xF4; ++lead) {
            Lead &entry = leads[size_t(lead)];
            entry.length = lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4;
            entry.secondLow = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            entry.secondHigh = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        }
        return leads;
    }();
    const Lead lead = kLeads[s[0]];
    const bool wellFormed = (lead.length != 0) & (s[1] >= lead.secondLow) & (s[1] <= lead.secondHigh)
                            & ((lead.length < 3) | ((s[2] & 0xC0) == 0x80))
                            & ((lead.length < 4) | ((s[3] & 0xC0) == 0x80));
    return wellFormed ? lead.length : -1;
}

} // namespace Utf8Sequence
