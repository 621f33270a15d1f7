#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTextAdvanceMeasure.h"

#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Latin-1 and Latin Extended A and B without the C1 controls; every one of
// these is drawn from the same font and none combines with its neighbours.
constexpr char16_t FirstSimple = 0x20;
constexpr char16_t EndSimple = char16_t(BRTCharacterPairSet::CharacterCount);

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

// Enough for the words of a column's vocabulary, or its distinct texts in
// other scripts; past it texts are shaped each time rather than growing the
// cache without bound.
constexpr size_t MaximumCachedTexts = 100000;

} // namespace

BRTCharacterPairSet::BRTCharacterPairSet()
    : m_words((CharacterCount * CharacterCount + 63) / 64, 0)
{
}

void BRTCharacterPairSet::forEach(const std::function<void(char16_t, char16_t)> &visit) const
{
    for (size_t w = 0; w < m_words.size(); ++w) {
        for (std::uint64_t word = m_words[w]; word; word &= word - 1) {
            const size_t bit = w * 64 + size_t(std::countr_zero(word));
            visit(char16_t(bit / CharacterCount), char16_t(bit % CharacterCount));
        }
    }
}

BRTTextAdvanceMeasure::BRTTextAdvanceMeasure(const QFont &font)
    : m_font(font)
    , m_metrics(font)
    , m_fontIsPlain(font.letterSpacing() == 0 && font.wordSpacing() == 0
                    && font.capitalization() == QFont::MixedCase)
    , m_characterAdvances(EndSimple, Unmeasured)
    , m_overhangs(EndSimple, 0.0f)
{
    if (!m_fontIsPlain)
        return;
    // A few hundred characters, each measured once, cost about a millisecond;
    // afterwards the summing loops need no check for unmeasured entries.
    for (char16_t c = FirstSimple; c < EndSimple; ++c) {
        if (!isSimpleCharacter(c))
            continue;
        const float advance = float(m_metrics.horizontalAdvance(QString(QChar(c))));
        m_characterAdvances[c] = advance;
        m_overhangs[c] = float(std::max(0.0, -m_metrics.rightBearing(QChar(c))));
        m_largestCharacterAdvance = std::max(m_largestCharacterAdvance, qreal(std::abs(advance)));
    }
}

float BRTTextAdvanceMeasure::pairAdjustment(char16_t first, char16_t second)
{
    if (std::isnan(characterAdvance(first)) || std::isnan(characterAdvance(second)))
        return Unmeasured;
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

bool BRTTextAdvanceMeasure::summarize(QStringView text, Summary *summary, BRTCharacterPairSet *pairs)
{
    if (!m_fontIsPlain)
        return false;
    // One pass, as this runs over every cell of a column.
    qreal advances = 0.0;
    bool mayHaveLigature = false;
    bool lastWordMayHaveLigature = false;
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= EndSimple)
            return false;
        advances += characterAdvance(code); // NaN from any character that is not summed
        if (previous) {
            pairs->insert(previous, code);
            if (mayStartLigature(previous, code))
                mayHaveLigature = lastWordMayHaveLigature = true;
            else if (code == u' ')
                lastWordMayHaveLigature = false;
        }
        previous = code;
    }
    // The last glyph of a word that may end in a ligature is not the glyph of its last character.
    if (std::isnan(advances) || lastWordMayHaveLigature)
        return false;
    summary->characterAdvances = advances;
    summary->overhang = text.isEmpty() ? 0.0 : m_overhangs[text.back().unicode()];
    summary->ligatureMagnitude = 0.0;
    summary->ligatureCorrection = mayHaveLigature ? ligatureCorrection(text, &summary->ligatureMagnitude) : 0.0;
    return true;
}

bool BRTTextAdvanceMeasure::isSummed(QStringView text) const
{
    if (!m_fontIsPlain)
        return false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= EndSimple || std::isnan(m_characterAdvances[code]))
            return false;
    }
    return true;
}

qreal BRTTextAdvanceMeasure::horizontalAdvance(QStringView text)
{
    if (!isSummed(text))
        return m_metrics.horizontalAdvance(text.toString());
    return summedAdvance(text) + ligatureCorrection(text);
}

qreal BRTTextAdvanceMeasure::layoutWidth(QStringView text)
{
    // The last glyph of a word that may end in a ligature is not the glyph of its last character.
    qsizetype lastWordStart = text.lastIndexOf(u' ') + 1;
    for (qsizetype i = lastWordStart + 1; i < text.size(); ++i) {
        if (mayStartLigature(text[i - 1].unicode(), text[i].unicode()))
            return shapedLayoutWidth(text);
    }
    if (!isSummed(text))
        return shapedLayoutWidth(text);
    const qreal advance = summedAdvance(text) + ligatureCorrection(text);
    return text.isEmpty() ? advance : advance + m_overhangs[text.back().unicode()];
}

qreal BRTTextAdvanceMeasure::shapedLayoutWidth(QStringView text)
{
    const auto cached = m_shapedLayoutWidths.find(text);
    if (cached != m_shapedLayoutWidths.end())
        return cached->second;
    const QString key = text.toString();
    // Laid out as QCommonStyle lays out an item's text to size it.
    QTextLayout layout(key, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0.0;
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<float>::max());
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    if (m_shapedLayoutWidths.size() < MaximumCachedTexts)
        m_shapedLayoutWidths.emplace(key, width);
    return width;
}

// Ligature words add their correction in the order they appear; `magnitude`,
// when given, receives the sum of the corrections' absolute values.
qreal BRTTextAdvanceMeasure::ligatureCorrection(QStringView text, qreal *magnitude)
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
                const qreal wordCorrection = ligatureCorrectionOfWord(word);
                correction += wordCorrection;
                if (magnitude)
                    *magnitude += std::abs(wordCorrection);
                break;
            }
        }
        wordStart = wordEnd + 1;
    }
    return correction;
}

qreal BRTTextAdvanceMeasure::ligatureCorrectionOfWord(QStringView word)
{
    const auto cached = m_wordCorrections.find(word);
    if (cached != m_wordCorrections.end())
        return cached->second;
    const QString key = word.toString();
    const qreal correction = m_metrics.horizontalAdvance(key) - summedAdvance(word);
    if (m_wordCorrections.size() < MaximumCachedTexts)
        m_wordCorrections.emplace(key, correction);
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
