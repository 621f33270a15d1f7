// The reference reader pinned by itself: the characters that end a line and
// the white space that trimming takes, written out here one by one. The
// reader is held to the reference, so a set the reference shared with the
// reader (or took from Qt or ICU wholesale) would let a wrong one pass.
#include "CSVReferenceReader.h"
#include "CSVTrace.h"

#include <gtest/gtest.h>

namespace {

struct CharacterClass
{
    char32_t codePoint;
    bool endsLine;
    bool isWhiteSpace;
};

// One row per character: every line break and every white space character
// there is, and characters that look like either and are neither.
constexpr CharacterClass kCharacters[] = {
    // Line breaks, each white space too.
    {0x000A, true, true}, // line feed
    {0x000B, true, true}, // vertical tab
    {0x000C, true, true}, // form feed
    {0x000D, true, true}, // carriage return
    {0x0085, true, true}, // next line
    {0x2028, true, true}, // line separator
    {0x2029, true, true}, // paragraph separator
    // White space that ends no line.
    {0x0009, false, true}, // tab
    {0x0020, false, true},
    {0x00A0, false, true}, // no-break space
    {0x1680, false, true}, // ogham space mark
    {0x2000, false, true}, // en quad ...
    {0x2007, false, true}, // figure space
    {0x200A, false, true}, // ... hair space
    {0x202F, false, true}, // narrow no-break space
    {0x205F, false, true}, // medium mathematical space
    {0x3000, false, true}, // ideographic space
    // Neither.
    {0x0008, false, false},
    {0x000E, false, false},
    {0x001C, false, false}, // the information separators, white space to some
    {0x001F, false, false},
    {0x180E, false, false}, // Mongolian vowel separator, a format character now
    {0x200B, false, false}, // zero width space
    {0x2060, false, false}, // word joiner
    {0xFEFF, false, false}, // byte order mark inside the text
    {0x0041, false, false},
    {0x1F600, false, false}, // past the basic plane
};

QString text(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QString referenceTrace(const QString &input, bool trimSpaces)
{
    CSVTrace::Options options;
    options.encoding = 4; // UTF-8
    options.trimSpaces = trimSpaces;
    return CSVReference::trace(input.toUtf8(), options);
}

TEST(CSVReferenceReader, KnowsEachLineBreakAndEachWhiteSpaceCharacterByItself)
{
    for (const CharacterClass &c : kCharacters) {
        SCOPED_TRACE(QStringLiteral("U+%1").arg(uint(c.codePoint), 4, 16, QLatin1Char('0')).toStdString());
        const QString character = text(c.codePoint);
        const QString field = CSVTrace::escapeField(character);
        // Between two letters: two lines, or one field.
        EXPECT_EQ(referenceTrace(QStringLiteral("a") + character + QStringLiteral("b"), false),
                  c.endsLine ? QStringLiteral("S|L1|F:a|E1|L2|F:b|E2|D")
                             : QStringLiteral("S|L1|F:a%1b|E1|D").arg(field));
        // Around a letter in quotes, where no line ends: trimming takes it
        // off both ends, and reading without trimming keeps it.
        const QString quoted = QStringLiteral("\"") + character + QStringLiteral("x") + character + QStringLiteral("\"");
        EXPECT_EQ(referenceTrace(quoted, true), c.isWhiteSpace ? QStringLiteral("S|L1|F:x|E1|D")
                                                               : QStringLiteral("S|L1|F:%1x%1|E1|D").arg(field));
        EXPECT_EQ(referenceTrace(quoted, false), QStringLiteral("S|L1|F:%1x%1|E1|D").arg(field));
    }
}

} // namespace
