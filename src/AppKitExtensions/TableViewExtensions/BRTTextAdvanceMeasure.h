// Measures how far single-line text advances in one font, as QFontMetricsF
// does, but fast enough for a million cells. Shaping a string costs several
// microseconds; text made only of Latin letters, digits, spaces and
// punctuation (U+0020 to U+024F) advances by the sum of its characters'
// advances plus one kerning adjustment per neighbouring pair, so such text is
// measured from cached character and pair widths. A word in such text that
// may form a ligature ("fi") is shaped alone, once, and the difference from
// its summed width kept; ligatures never reach across a space. Any other
// script, and fonts with extra spacing, are shaped whole.
// One measure per font; it lives for one measuring pass and is not shared
// between threads.
#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

class QFont;

class BRTTextAdvanceMeasure
{
public:
    explicit BRTTextAdvanceMeasure(const QFont &font);

    qreal horizontalAdvance(QStringView text);

private:
    bool isSimpleText(QStringView text) const;
    qreal summedAdvance(QStringView text);
    qreal ligatureCorrection(QStringView text);
    qreal ligatureCorrectionOfWord(QStringView word);
    float characterAdvance(char16_t character);
    float pairAdjustment(char16_t first, char16_t second);

    QFontMetricsF m_metrics;
    bool m_fontIsPlain;
    std::vector<float> m_characterAdvances; // NaN until measured
    std::vector<float> m_pairAdjustments;   // NaN until measured; allocated on first use
    QHash<QString, qreal> m_wordCorrections; // shaped minus summed width of ligature words
};
