#include "BRTTextAdvanceMeasure.h"

#include <QFont>
#include <QString>

#include <cmath>
#include <limits>

namespace {

// Latin-1 and Latin Extended A and B without the C1 controls; every one of
// these is drawn from the same font and none combines with its neighbours.
constexpr char16_t FirstSimple = 0x20;
constexpr char16_t EndSimple = 0x250;

bool isSimpleCharacter(char16_t c)
{
    return c >= FirstSimple && c < EndSimple && !(c >= 0x7F && c < 0xA0) && c != 0xAD; // soft hyphen
}

// An "f" followed by a letter may be drawn as one ligature glyph whose width
// is not the sum of its parts.
bool mayStartLigature(char16_t first, char16_t second)
{
    return first == u'f' && QChar::isLetter(second);
}

constexpr float Unmeasured = std::numeric_limits<float>::quiet_NaN();

// Enough for the words of a column's vocabulary; past it words are shaped
// each time rather than growing the cache without bound.
constexpr qsizetype MaximumCachedWords = 100000;

} // namespace

BRTTextAdvanceMeasure::BRTTextAdvanceMeasure(const QFont &font)
    : m_metrics(font)
    , m_fontIsPlain(font.letterSpacing() == 0 && font.wordSpacing() == 0
                    && font.capitalization() == QFont::MixedCase)
    , m_characterAdvances(EndSimple, Unmeasured)
{
}

bool BRTTextAdvanceMeasure::isSimpleText(QStringView text) const
{
    if (!m_fontIsPlain)
        return false;
    for (const QChar c : text) {
        if (!isSimpleCharacter(c.unicode()))
            return false;
    }
    return true;
}

float BRTTextAdvanceMeasure::characterAdvance(char16_t character)
{
    float &advance = m_characterAdvances[character];
    if (std::isnan(advance))
        advance = float(m_metrics.horizontalAdvance(QString(QChar(character))));
    return advance;
}

float BRTTextAdvanceMeasure::pairAdjustment(char16_t first, char16_t second)
{
    if (m_pairAdjustments.empty())
        m_pairAdjustments.assign(size_t(EndSimple) * EndSimple, Unmeasured);
    float &adjustment = m_pairAdjustments[size_t(first) * EndSimple + second];
    if (std::isnan(adjustment)) {
        const QChar pair[] = {QChar(first), QChar(second)};
        adjustment = float(m_metrics.horizontalAdvance(QString(pair, 2)) - characterAdvance(first)
                           - characterAdvance(second));
    }
    return adjustment;
}

qreal BRTTextAdvanceMeasure::horizontalAdvance(QStringView text)
{
    if (!isSimpleText(text))
        return m_metrics.horizontalAdvance(text.toString());
    return summedAdvance(text) + ligatureCorrection(text);
}

qreal BRTTextAdvanceMeasure::ligatureCorrection(QStringView text)
{
    qreal correction = 0.0;
    qsizetype wordStart = 0;
    while (wordStart < text.size()) {
        qsizetype wordEnd = text.indexOf(u' ', wordStart);
        if (wordEnd < 0)
            wordEnd = text.size();
        const QStringView word = text.mid(wordStart, wordEnd - wordStart);
        for (qsizetype i = 1; i < word.size(); ++i) {
            if (mayStartLigature(word[i - 1].unicode(), word[i].unicode())) {
                correction += ligatureCorrectionOfWord(word);
                break;
            }
        }
        wordStart = wordEnd + 1;
    }
    return correction;
}

qreal BRTTextAdvanceMeasure::ligatureCorrectionOfWord(QStringView word)
{
    const QString key = word.toString();
    const auto cached = m_wordCorrections.constFind(key);
    if (cached != m_wordCorrections.constEnd())
        return *cached;
    const qreal correction = m_metrics.horizontalAdvance(key) - summedAdvance(word);
    if (m_wordCorrections.size() < MaximumCachedWords)
        m_wordCorrections.insert(key, correction);
    return correction;
}

qreal BRTTextAdvanceMeasure::summedAdvance(QStringView text)
{
    // Summed in double, as the shaper sums its glyph advances.
    qreal advance = 0.0;
    char16_t previous = 0;
    for (const QChar c : text) {
        advance += characterAdvance(c.unicode());
        if (previous)
            advance += pairAdjustment(previous, c.unicode());
        previous = c.unicode();
    }
    return advance;
}
