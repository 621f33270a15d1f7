// Measures how far single-line text advances in one font, as QFontMetricsF
// does, and how wide a text layout takes it to be, as item views size a
// cell's text, fast enough for a million cells. Shaping a string costs
// several microseconds; text made only of Latin letters, digits, spaces and
// punctuation (U+0020 to U+024F) advances by the sum of its characters'
// advances plus one kerning adjustment per neighbouring pair, so such text is
// measured from cached character and pair widths. A word in such text that
// may form a ligature ("fi") is shaped alone, once, and the difference from
// its summed width kept; ligatures never reach across a space. A layout adds
// to the advance however far the last glyph reaches past it (a negative right
// bearing); text whose last word may end in a ligature glyph is laid out
// whole. Any other script, and fonts with extra spacing, are shaped whole,
// and a bounded number of such texts remember their width.
// Callers that look for the widest of many texts can summarize() a text
// first: its characters' advances, ligature corrections and overhang without
// pair adjustments, which with the largest adjustment among its pairs bounds
// its layout width from above.
// One measure per font; it lives for one measuring pass and is not shared
// between threads.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Neighbouring pairs of text that a measure sums rather than shapes. Filled
// by BRTTextAdvanceMeasure::summarize(); one per set of texts.
class BRTCharacterPairSet
{
public:
    BRTCharacterPairSet();
    void insert(char16_t first, char16_t second)
    {
        const size_t bit = size_t(first) * CharacterCount + second;
        m_words[bit / 64] |= std::uint64_t(1) << (bit % 64);
    }
    void forEach(const std::function<void(char16_t first, char16_t second)> &visit) const;

    // Characters below this may be summed.
    static constexpr size_t CharacterCount = 0x250;

private:
    std::vector<std::uint64_t> m_words;
};

class BRTTextAdvanceMeasure
{
public:
    explicit BRTTextAdvanceMeasure(const QFont &font);

    qreal horizontalAdvance(QStringView text);
    // The natural width of the text laid out as one line with its trailing
    // spaces, as a styled item delegate sizes it.
    qreal layoutWidth(QStringView text);

    // The parts of layoutWidth() of summed text that need no pair
    // adjustment. The ligature correction and the overhang are the very
    // values layoutWidth() adds; the advances are summed in another order.
    struct Summary
    {
        qreal characterAdvances = 0.0;  // the characters' own advances
        qreal ligatureCorrection = 0.0; // the corrections of its ligature words
        qreal ligatureMagnitude = 0.0;  // the sum of their absolute values
        qreal overhang = 0.0;           // how far the last glyph reaches past the advance
    };
    // Summarizes text whose layout width is summed and adds its neighbouring
    // pairs to `pairs`; false for text laid out whole, which may leave some
    // of its pairs in `pairs` (more pairs only loosen a bound).
    bool summarize(QStringView text, Summary *summary, BRTCharacterPairSet *pairs);
    // The kerning adjustment of `second` drawn after `first`, measured once;
    // NaN unless both are characters of summed text.
    float pairAdjustment(char16_t first, char16_t second);
    // The largest absolute advance of a character of summed text.
    qreal largestCharacterAdvance() const { return m_largestCharacterAdvance; }

private:
    struct StringHash
    {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    using WidthCache = std::unordered_map<QString, qreal, StringHash, std::equal_to<>>;

    // Whether the text is measured from summed widths rather than shaped.
    bool isSummed(QStringView text) const;
    qreal summedAdvance(QStringView text);
    qreal ligatureCorrection(QStringView text, qreal *magnitude = nullptr);
    qreal ligatureCorrectionOfWord(QStringView word);
    qreal shapedLayoutWidth(QStringView text);
    float characterAdvance(char16_t character) const { return m_characterAdvances[character]; }

    const QFont m_font;
    QFontMetricsF m_metrics;
    bool m_fontIsPlain;
    std::vector<float> m_characterAdvances; // NaN for characters that are not summed
    std::vector<float> m_overhangs;         // of each summed character's glyph, 0 or more
    qreal m_largestCharacterAdvance = 0.0;
    std::vector<float> m_pairAdjustments;   // NaN until measured; allocated on first use
    WidthCache m_wordCorrections;           // shaped minus summed width of ligature words
    WidthCache m_shapedLayoutWidths;        // texts that are laid out whole
};
