#include "BRTTextAdvanceMeasure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <gtest/gtest.h>

// The cached sums must give exactly what shaping the whole text gives, in
// every font a table may use, kerned pairs and ligatures included.
TEST(TextAdvanceMeasure, AgreesWithShapingTheWholeText)
{
    const QStringList texts = {
        "", " ", "plain words", "AVAVAVA To Wa. Ty, LT", "office affluent fjord flow", "offline, fi", "fi fl ff ffi ffl", "Waffle. Tofu", "value 12 of field 3",
        "Ærøskøbing Łódź Ŋ ǅ", "1234567890.25", "trailing  ", "\ttab", "e\u0301 combined",
        "東京 mixed", "emoji \U0001F600", "soft\u00ADhyphen", "right \u05E9\u05DC\u05D5\u05DD",
    };
    QFont letterSpaced("DejaVu Sans", 10);
    letterSpaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QFont smallCaps("DejaVu Serif", 12);
    smallCaps.setCapitalization(QFont::SmallCaps);
    QFont italic("DejaVu Sans", 11);
    italic.setItalic(true);
    for (const QFont &font : {QFont(), QFont("DejaVu Serif", 13), italic, letterSpaced, smallCaps}) {
        BRTTextAdvanceMeasure measure(font);
        const QFontMetricsF metrics(font);
        for (int pass = 0; pass < 2; ++pass) { // the second pass reads the caches
            for (const QString &text : texts) {
                EXPECT_DOUBLE_EQ(measure.horizontalAdvance(text), metrics.horizontalAdvance(text))
                    << text.toStdString() << " in " << font.toString().toStdString();
            }
        }
    }
}
