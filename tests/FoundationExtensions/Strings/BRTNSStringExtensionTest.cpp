/*
 * Checks the free functions of BRTNSStringExtension, mostly through case tables whose entries
 * stream their input on failure so the failing case is named. The areas covered are unique names,
 * entity encoding, short texts, address checks, percent encoding, display windows, ISBNs, name
 * splitting, replacement bound to a range and steered by search options or regular expressions,
 * character removal, and type identifiers.
 */
#include "tabwright/FoundationExtensions/Strings/BRTMutableStringExtension.h"
#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/platform/ProgrammerError.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tabwright;

using namespace BRTNSStringExtension;

namespace {
// Builds a QString from a UTF-16 literal, so expectations can spell non-ASCII characters and
// surrogate pairs as exact code units.
QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}
} // namespace

TEST(BRTNSStringExtension, UniqueNamesCountOnFromATrailingNumber)
{
    struct Case
    {
        QString name;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"Name", {"Name"}, "Name 1"},
        {"Name", {"Other"}, "Name"},
        {"Name 2", {"Name 2", "Name 3"}, "Name 4"},
        {"2", {"2"}, "2 1"},
        {"A12", {"A12"}, "A 13"},
        {"File 007", {"File 007"}, "File 8"},
        {"Big 99999999999999999999", {"Big 99999999999999999999"}, "Big 100000000000000000000"},
    };
    // A trailing number is counted on from the highest one taken, so "Name 2" with 2 and 3 taken
    // gives "Name 4". Digits glued to letters are split off with a space ("A12" becomes "A 13"),
    // leading zeros are dropped, and a 20-digit number beyond the 64-bit range still grows by
    // exactly one.
    for (const Case &c : cases)
        EXPECT_EQ(uniqueStringWithStringForStringArray(c.name, c.taken), c.expected) << c.name.toStdString();

    // The copy variant trims surrounding spaces before adding " copy", then a number if that name
    // is taken too. A name that is already free comes back unchanged.
    EXPECT_EQ(uniqueCopyStringWithStringForStringArray(" Table ", {"Table copy"}), "Table copy 1");
    EXPECT_EQ(uniqueCopyStringWithStringForStringArray("Table copy", {"Table"}), "Table copy");
    // A clash is judged on the name without its extension, so an existing Report.txt already
    // forces a copy of Report.csv. The copy marker goes before the extension.
    EXPECT_EQ(uniqueFilenameWithStringForFilenameArray("Report.csv", {"Report.txt"}), "Report copy.csv");
    EXPECT_EQ(uniqueFilenameWithStringForFilenameArray("Report.csv", {"Other.csv"}), "Report.csv");
    EXPECT_EQ(uniqueFilenameWithStringForFilenameArray("Notes", {"Notes", "Notes copy"}), "Notes copy 1");
}

TEST(BRTNSStringExtension, EntitiesEncodeOnceAndDecodeOnce)
{
    struct Case
    {
        QString plain;
        QString html;
    } html[] = {
        {u(u"caf\u00E9 \u20AC"), "caf&eacute; &#8364;"},
        {"a\tb\nc", "a\tb<br>c"},
        {"<\"&'>", "&lt;&quot;&amp;'&gt;"},
        {u(u"\u00A0\u00FF\uFFF0"), u(u"&nbsp;&yuml;\uFFF0")},
        {u(u"\U0001F600"), "&#128512;"},
    };
    // Latin-1 letters get named entities and other characters get numeric ones. The
    // supplementary-plane character is written as one entity of its whole code point rather than
    // two surrogates. A newline becomes <br>, the tab and the apostrophe pass through, and so does
    // U+FFF0.
    for (const Case &c : html)
        EXPECT_EQ(stringByConvertCharactersToHTML(c.plain), c.html) << c.html.toStdString();

    // Unlike the HTML conversion, XML also escapes the apostrophe, as &apos;.
    EXPECT_EQ(stringByConvertCharactersToXML("<a href='x'>&\"</a>"), "&lt;a href=&apos;x&apos;&gt;&amp;&quot;&lt;/a&gt;");
    struct Decode
    {
        QString xml;
        QString plain;
    } decode[] = {
        {"&lt;a&gt;", "<a>"}, {"&amp;lt;", "&lt;"}, {"&amp;quot;", "&quot;"}, {"&amp", "&amp"}, {"&apos;&#65;", "'&#65;"},
    };
    // Each entity is decoded once, so "&amp;lt;" yields "&lt;", not "<". An entity without its
    // semicolon is left as it is, and numeric references stay undecoded while &apos; is converted.
    for (const Decode &d : decode)
        EXPECT_EQ(stringByConvertXMLToChars(d.xml), d.plain) << d.xml.toStdString();
    const QString tricky = "&lt; 50% & <b> 'quoted' \"text\"";
    // The text already contains entity-like and markup-like pieces, so the round trip only holds
    // if encoding escapes every ampersand and decoding undoes exactly one level.
    EXPECT_EQ(stringByConvertXMLToChars(stringByConvertCharactersToXML(tricky)), tricky);
}

TEST(BRTNSStringExtension, CharactersAndShortTexts)
{
    // Code points above 0xFFFF become a surrogate pair, and anything past the Unicode range
    // becomes the replacement character U+FFFD.
    EXPECT_EQ(stringWithCharacter(0x1F600), u(u"\xD83D\xDE00"));
    EXPECT_EQ(stringWithCharacter(0x41), "A");
    EXPECT_EQ(stringWithCharacter(0x110000), u(u"\uFFFD"));
    // A rating above five is capped at five marks, and zero prints as a dash.
    EXPECT_EQ(stringForRating(7), u(u"\u272D\u272D\u272D\u272D\u272D"));
    EXPECT_EQ(stringForRating(2), u(u"\u272D\u272D"));
    EXPECT_EQ(stringForRating(0), "-");
    // Symbols come out in an order fixed by the function, not by the order the mask bits are
    // written in, and control shows as a caret.
    EXPECT_EQ(stringForKeyEquivalentAndModifierMask("S", CommandKeyMask | ShiftKeyMask), u(u"\u2318\u21E7S"));
    EXPECT_EQ(stringForKeyEquivalentAndModifierMask("x", ShiftKeyMask | ControlKeyMask | AlternateKeyMask),
              u(u"\u2325^\u21E7x"));
    EXPECT_EQ(horizontalEllipsisString(), u(u"\u2026"));
    EXPECT_EQ(stringByAppendingEllipsis("and so on"), u(u"and so on\u2026"));
    // Joining stops at the first null string, so the "c" after it is dropped.
    EXPECT_EQ(stringWithStrings({"a", "b", QString(), "c"}), "ab");
    EXPECT_EQ(stringWithStringRepeatTimes("ab", 3), "ababab");
    // A negative count yields an empty string.
    EXPECT_EQ(stringWithStringRepeatTimes("ab", -1), "");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(UUID()).hasMatch());
    const QString stamp = timeStampForFileOperation();
    // The stamp is fourteen date-and-time digits, a signed four-digit offset and three further
    // digits, with its first eight digits being today's local date.
    EXPECT_TRUE(QRegularExpression("^\\d{14}[+-]\\d{4}\\d{3}$").match(stamp).hasMatch()) << stamp.toStdString();
    EXPECT_EQ(stamp.left(8), QDateTime::currentDateTime().toString("yyyyMMdd"));
    // Slash, colon and backslash each become a hyphen.
    EXPECT_EQ(stringByReplacNotFilenameConformCharacters("a/b:c\\d"), "a-b-c-d");
    EXPECT_EQ(stringByRemovingCharacter("1,234,5", ','), "12345");
    // The set is asked about whole code points, so the surrogate pair is removed as one character.
    EXPECT_EQ(stringByRemovingCharactersInSet(u(u"a\U0001F600b1"), [](char32_t c) { return c > 0xFFFF || c == '1'; }), "ab");
    EXPECT_EQ(stringWithDataEncoding(QByteArray("gr\xC3\xBC\xC3\x9F"), 4), u(u"gr\u00FC\u00DF"));
    // Bytes that are not valid in the given encoding give a null string rather than a partial
    // decode.
    EXPECT_TRUE(stringWithDataEncoding(QByteArray("\xFF\xFE\xFF"), 4).isNull());
}

TEST(BRTNSStringExtension, WeakAddressChecksLookAtTheFirstAtSignAndFullStop)
{
    struct Case
    {
        QString text;
        bool email;
        bool url;
    } cases[] = {
        {"first.last@example", true, true}, // the only full stop comes before the @
        {"a@b.c", true, true},
        {"@b.c", false, true},
        {"ab@c.", false, false},
        {"ab@cd", false, false},
        {"a@", false, false},
        {".org", false, false},
    };
    // Per these cases, both checks look at the first "@" and the first full stop. A text with no
    // full stop, or one that starts or ends with it, fails both, and the e-mail check also needs
    // text before the "@".
    for (const Case &c : cases) {
        EXPECT_EQ(validateEMailAddress(c.text), c.email) << c.text.toStdString();
        EXPECT_EQ(validateURL(c.text), c.url) << c.text.toStdString();
    }
    // The http scheme is added only when the text has no scheme of its own.
    EXPECT_EQ(completedURLStringForString("example.org"), "http://example.org");
    EXPECT_EQ(completedURLStringForString("ftp://example.org"), "ftp://example.org");
}

TEST(BRTNSStringExtension, PercentEncoding)
{
    // Spaces are left alone while reserved characters are escaped, "%" included, so
    // already-escaped input is escaped again ("%26" becomes "%2526").
    EXPECT_EQ(percentEncodedRfc3986String("a b&c"), "a b%26c");
    EXPECT_EQ(percentEncodedRfc3986String("50%26"), "50%2526");
    EXPECT_EQ(percentEncodedRfc3986String(";/?:@&=+$,[]#!'()*"), "%3B%2F%3F%3A%40%26%3D%2B%24%2C%5B%5D%23%21%27%28%29%2A");
    // Escaped byte runs are decoded as UTF-8, so "%C3%BC" yields one character.
    EXPECT_EQ(decodeAllPercentEscapes("a%20b%C3%BC%2F"), u(u"a b\u00FC/"));
    // Spaces and non-ASCII characters are escaped as UTF-8 bytes, while the existing "%41" is
    // decoded to "A".
    EXPECT_EQ(convertToURLConformString(u(u"http://x.org/a b/\u00FC?q=%41")), "http://x.org/a%20b/%C3%BC?q=A");
}

TEST(BRTNSStringExtension, DisplayStringShowsAWindowAroundTheRange)
{
    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += QChar('a' + i % 26);
    // A range near the end gets a 20-character window ending at the text's end (80 to 99) with an
    // ellipsis only in front. A range in the middle gets the window starting at 41 with ellipses
    // on both sides.
    EXPECT_EQ(displayStringForRangeWithMaxCharacters(hundred, {90, 2}, 20), u(u"\u2026") + hundred.mid(80, 20));
    EXPECT_EQ(displayStringForRangeWithMaxCharacters(hundred, {50, 2}, 20), u(u"\u2026") + hundred.mid(41, 20) + u(u"\u2026"));
    // A range longer than the limit shows its first 20 characters and a trailing ellipsis.
    EXPECT_EQ(displayStringForRangeWithMaxCharacters(hundred, {0, 40}, 20), hundred.left(20) + u(u"\u2026"));
    EXPECT_EQ(displayStringForRangeWithMaxCharacters("short", {1, 1}, 20), "short");
    // A NotFound location returns the whole text, even though it is longer than the limit.
    EXPECT_EQ(displayStringForRangeWithMaxCharacters(hundred, {NotFound, 0}, 20), hundred);
    // The CR LF pair comes out as one space and the run of spaces after "b" shrinks before the
    // window is cut.
    EXPECT_EQ(displayStringForRangeWithMaxCharacters("a\r\nb    c" + hundred, {0, 0}, 9), u(u"a b  c\u2026"));
}

TEST(BRTNSStringExtension, ISBNsConvertBothWays)
{
    // Each conversion recomputes the check digit, so the ISBN-10 check can come out as "X". Input
    // of the wrong length gives an empty string.
    EXPECT_EQ(convertISBN10ToISBN13("0306406152"), "9780306406157");
    EXPECT_EQ(convertISBN13ToISBN10("9780306406157"), "0306406152");
    EXPECT_EQ(convertISBN13ToISBN10("9780804429573"), "080442957X");
    EXPECT_EQ(convertISBN10ToISBN13("123"), "");
    EXPECT_EQ(convertISBN13ToISBN10("978030640615"), "");
}

TEST(BRTNSStringExtension, NamesSplitIntoFirstAndLast)
{
    struct Case
    {
        QString name;
        QStringList expected;
    } cases[] = {
        {"Second, First", {"First", "Second"}},
        {"Second; First", {"First", "Second"}},
        {"First von Second", {"First", "von Second"}},
        {"First Middle Second", {"First Middle", "Second"}},
        {"Single", {"", "Single"}},
        {"", {"", ""}},
    };
    // A comma or semicolon marks "last, first" order. A lower-case particle such as "von" starts
    // the last name, otherwise the final word is the last name, and a single word counts as a last
    // name only.
    for (const Case &c : cases)
        EXPECT_EQ(firstAndLastNameOfNameString(c.name), c.expected) << c.name.toStdString();
}

TEST(BRTNSStringExtension, ReplaceWithinARange)
{
    // The range is {location, length}, so only the occurrences at positions 2 and 4 are replaced.
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("a-a-a-a", "a", "b", 0, {2, 3}), "a-b-b-a");
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("Aa", "a", "x", CaseInsensitiveSearch, {0, 2}), "xx");
    // Anchored together with backwards matches only at the range's end.
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("aXa", "a", "b", AnchoredSearch | BackwardsSearch, {0, 3}), "aXb");
    // A range reaching past the text's end throws ProgrammerError.
    EXPECT_THROW(stringByReplaceOccurrencesOfStringWithStringOptionsRange("abc", "a", "b", 0, {2, 5}), ProgrammerError);
}

// Overlapping occurrences pair up from the side the search starts; anchored
// takes the run of occurrences at that end; without the literal option
// canonically equivalent texts match, whole characters only.
TEST(BRTNSStringExtension, ReplaceSearchesFromTheSideTheOptionsName)
{
    constexpr quint32 Back = BackwardsSearch, Anchored = AnchoredSearch, Literal = LiteralSearch;
    constexpr quint32 Fold = CaseInsensitiveSearch;
    // The two spellings are canonically equivalent: one uses the precomposed letter, the other "e"
    // followed by a combining accent.
    const QString composed = u(u"caf\u00E9 caf\u00E9"), decomposed = u(u"cafe\u0301");
    struct Case
    {
        QString text, target;
        quint32 options;
        QString expected;
    } cases[] = {
        {"aaa", "aa", 0, "Xa"},
        {"aaa", "aa", Back, "aX"},
        {"aaa", "aa", Literal | Back, "aX"},
        {"aaaa", "aa", Back, "XX"},
        {"ababa", "aba", 0, "Xba"},
        {"ababa", "aba", Back, "abX"},
        {"aXa", "a", Anchored | Back, "aXX"},
        {"aaXaa", "a", Anchored, "XXXaa"},
        {"aaXaa", "a", Anchored | Back, "aaXXX"},
        {"Xaa", "a", Anchored, "Xaa"},
        {"AAa", "aa", Fold | Back, "AX"},
        {composed, decomposed, 0, "X X"},
        {composed, decomposed, Back, "X X"},
        {composed, decomposed, Literal, composed},
        {decomposed, u(u"caf\u00C9"), Fold, "X"},
        {decomposed, "cafe", 0, decomposed},   // the accent belongs to the "e"
        {decomposed, "cafe", Literal, u(u"X\u0301")},
        {decomposed, u(u"\u0301"), 0, decomposed},
    };
    // Worked case: in "ababa", a forward search for "aba" takes positions 0 to 2 and leaves "ba",
    // while a backward search takes 2 to 4 and leaves "ab". An anchored search on "Xaa" finds
    // nothing, because the first character does not match.
    for (const Case &c : cases)
        EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange(c.text, c.target, "X", c.options,
                                                                           {0, c.text.size()}),
                  c.expected)
            << c.text.toStdString() << " / " << c.target.toStdString() << " options " << c.options;
    // Only the range is searched, and backwards starts at its end.
    EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange("aaaaa", "aa", "X", Back, {0, 3}), "aXaa");
}

TEST(BRTNSStringExtension, RemovingCharactersHonoursTheSearchOptions)
{
    // The set holds only the lower-case "a" and the space, so any upper-case match depends on the
    // search options.
    const CharacterSet lowerAOrSpace = [](char32_t c) { return c == 'a' || c == ' '; };
    struct Case
    {
        const char *text;
        quint32 options;
        QString expected;
    } cases[] = {
        {"  a Banana  ", 0, "Bnn"},
        {"  a Banana  ", AnchoredSearch, "Banana  "},
        // Backwards is cleared: anchored still looks at the start only.
        {"  a Banana  ", AnchoredSearch | BackwardsSearch, "Banana  "},
        {"  a Banana  ", BackwardsSearch, "Bnn"},
        {"AaBA", CaseInsensitiveSearch, "B"},
        {"AaBA", CaseInsensitiveSearch | AnchoredSearch, "BA"},
        {"AaBA", LiteralSearch, "ABA"},
        {"Banana", AnchoredSearch, "Banana"},
    };
    // Without anchoring, every member is removed. Anchored removes only the leading run,
    // case-insensitive also removes "A", and the literal option removes only the exact "a".
    for (const Case &c : cases)
        EXPECT_EQ(stringByRemovingCharactersInSetOptions(c.text, lowerAOrSpace, c.options), c.expected)
            << c.text << " options " << c.options;
    // Case folding reaches beyond ASCII.
    EXPECT_EQ(stringByRemovingCharactersInSetOptions(u(u"\u00C9t\u00E9"), [](char32_t c) { return c == 0xE9; },
                                                     CaseInsensitiveSearch),
              "t");
}

TEST(BRTNSStringExtension, ReplaceWithARegularExpression)
{
    // In these cases "$n" inserts a capture group and "\$" a literal dollar sign. Anchored matches
    // only at the range's start, without the option "." is a plain character, and the range {2, 3}
    // confines replacement to its last two "a"s.
    constexpr quint32 Regex = RegularExpressionSearch;
    struct Case
    {
        const char *text;
        const char *pattern;
        const char *replacement;
        quint32 options;
        TextRange range;
        QString expected;
    } cases[] = {
        {"a1b22c333", "[0-9]+", "#", Regex, {0, 9}, "a#b#c#"},
        {"2024-05-17", "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1", Regex, {0, 10}, "17.05.2024"},
        {"cost 5", "(\\d)", "\\$$1", Regex, {0, 6}, "cost $5"},
        {"Ab ab", "ab", "x", Regex | CaseInsensitiveSearch, {0, 5}, "x x"},
        {"ab ab", "ab", "x", Regex | AnchoredSearch, {0, 5}, "x ab"},
        {"ab ab", "b", "x", Regex | AnchoredSearch, {0, 5}, "ab ab"},
        {"a.a.a", "a", "b", Regex, {2, 3}, "a.b.b"},
        {"a.b", ".", "-", Regex, {0, 3}, "---"},
        {"a.b", ".", "-", 0, {0, 3}, "a-b"},
        {"keep (me", "(", "x", 0, {0, 8}, "keep xme"},
        {"keep (me", "(", "x", Regex, {0, 8}, "keep (me"}, // an invalid pattern replaces nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(stringByReplaceOccurrencesOfStringWithStringOptionsRange(c.text, c.pattern, c.replacement,
                                                                           c.options, c.range),
                  c.expected)
            << c.text << " / " << c.pattern;
}

TEST(BRTNSStringExtension, TypeIdentifiers)
{
    // A missing file gives a null type. A CSV file reports a UTI-style identifier, while an
    // unknown extension with text content reports a MIME type.
    EXPECT_TRUE(universalTypeForFile("/no/such/file.csv").isNull());
    EXPECT_EQ(universalTypeForFile(TestSupport::writeScratchFile("types.csv", "a,b\n")), "public.comma-separated-values-text");
    EXPECT_EQ(universalTypeForFile(TestSupport::writeScratchFile("types.zzq", "hello\n")), "text/plain");
    // Conformance accepts both identifier styles and runs from narrow to broad only. The list
    // variant is true if the type conforms to any entry.
    EXPECT_TRUE(UTIConformsTo("public.comma-separated-values-text", "public.text"));
    EXPECT_TRUE(UTIConformsTo("text/csv", "text/plain"));
    EXPECT_FALSE(UTIConformsTo("public.text", "public.plain-text"));
    EXPECT_TRUE(UTIConformsToUTIOf("public.plain-text", {"public.image", "public.data"}));
}
