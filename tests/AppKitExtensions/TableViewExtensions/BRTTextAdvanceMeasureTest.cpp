#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTextAdvanceMeasure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

const QStringList &sampleTexts()
{
    static const QStringList texts = {
        "", " ", "plain words", "AVAVAVA To Wa. Ty, LT", "office affluent fjord flow", "offline, fi", "fi fl ff ffi ffl", "Waffle. Tofu", "value 12 of field 3",
        "Ærøskøbing Łódź Ŋ ǅ", "1234567890.25", "trailing  ", "\ttab", "e\u0301 combined",
        "東京 mixed", "emoji \U0001F600", "soft\u00ADhyphen", "right \u05E9\u05DC\u05D5\u05DD",
        "AV", "AV ", "Vy", "staff", "AB-12345-X", "r", "f", "ﬁ",
    };
    return texts;
}

QList<QFont> sampleFonts()
{
    QFont letterSpaced("DejaVu Sans", 10);
    letterSpaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QFont smallCaps("DejaVu Serif", 12);
    smallCaps.setCapitalization(QFont::SmallCaps);
    QFont italic("DejaVu Sans", 11);
    italic.setItalic(true);
    return {QFont(), QFont("DejaVu Serif", 13), italic, letterSpaced, smallCaps};
}

// The width QCommonStyle gives an item's text line.
qreal naturalWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

} // namespace

// The cached sums must give exactly what shaping the whole text gives, in
// every font a table may use, kerned pairs and ligatures included.
TEST(TextAdvanceMeasure, AgreesWithShapingTheWholeText)
{
    for (const QFont &font : sampleFonts()) {
        BRTTextAdvanceMeasure measure(font);
        const QFontMetricsF metrics(font);
        for (int pass = 0; pass < 2; ++pass) { // the second pass reads the caches
            for (const QString &text : sampleTexts()) {
                EXPECT_DOUBLE_EQ(measure.horizontalAdvance(text), metrics.horizontalAdvance(text))
                    << text.toStdString() << " in " << font.toString().toStdString();
            }
        }
    }
}

// A layout adds the overhang of the last glyph (a "V" or "f" reaching past
// its advance); items are sized by that, so fitting must measure it too.
TEST(TextAdvanceMeasure, LayoutWidthIsWhatAnItemsTextLayoutGives)
{
    for (const QFont &font : sampleFonts()) {
        BRTTextAdvanceMeasure measure(font);
        for (int pass = 0; pass < 2; ++pass) { // the second pass reads the caches
            for (const QString &text : sampleTexts()) {
                EXPECT_DOUBLE_EQ(measure.layoutWidth(text), naturalWidth(text, font))
                    << text.toStdString() << " in " << font.toString().toStdString();
            }
        }
    }
}
