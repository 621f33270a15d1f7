/*
 * Checks the table of string encodings and the TextEncoder built on it. Each entry must be unique,
 * have a display name, and round-trip ASCII. Encoding goes through TextEncoder, while decoding
 * goes straight to ICU with the converter name the table gives, so the two sides are checked
 * against each other. Further tests pin particular numbers, lookups by Core Foundation value and
 * by ICU name, byte mappings of Japanese and Western code pages, and how TextEncoder streams and
 * fails.
 */
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/TextEncoder.h"

#include <QSet>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

using namespace tabwright;

using namespace StringEncodings;

namespace {

// Encodes in one final call (the third argument true), so any byte order mark and closing bytes
// are included. A failing encoder records a test failure that names the encoding, but the bytes
// written so far are still returned.
QByteArray encode(StringEncoding encoding, const QString &text)
{
    TextEncoder encoder(encoding);
    QByteArray bytes;
    EXPECT_TRUE(encoder.isValid()) << encoding;
    EXPECT_TRUE(encoder.encode(text, bytes, true)) << encoding;
    return bytes;
}

QString decode(StringEncoding encoding, const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    // Decodes with ICU directly rather than through the project's encoder, so a round trip
    // compares TextEncoder against an independent decoder.
    UConverter *converter = ucnv_open(icuConverterName(encoding).constData(), &status);
    // The stop callback turns any illegal or unmappable byte into an error instead of a
    // substitution character, so bad output fails the test rather than decoding quietly.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Allows two UTF-16 units per input byte plus slack, so 3 bytes get a 10-unit buffer. A longer
    // result makes ucnv_toUChars report a buffer overflow in status, which the check below
    // reports.
    QString text(bytes.size() * 2 + 4, Qt::Uninitialized);
    const int length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), int(text.size()),
                                     bytes.constData(), int(bytes.size()), &status);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(status)) << encoding << u_errorName(status);
    // On failure the text is emptied, so the comparison fails instead of showing uninitialized
    // characters.
    text.resize(U_SUCCESS(status) ? length : 0);
    return text;
}

} // namespace

TEST(StringEncodings, EveryEntryOpensRoundTripsAsciiAndHasAName)
{
    // What a separated-values file needs to survive: printable ASCII, TAB,
    // CR and LF (control codes such as ESC are not text in ISO 2022).
    QString ascii = QStringLiteral("\t\r\n");
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii += QChar(c);

    QSet<StringEncoding> numbers;
    QSet<QString> keys;
    // Demands at least 60 entries, so a table that lost most of its rows fails here.
    ASSERT_GE(all().size(), 60u);
    for (const Info &entry : all()) {
        SCOPED_TRACE(entry.nameKey);
        // Numbers and name keys must each be unique across the table. The two sets hold those seen
        // in earlier entries.
        EXPECT_FALSE(numbers.contains(entry.encoding));
        EXPECT_FALSE(keys.contains(QString::fromLatin1(entry.nameKey)));
        numbers.insert(entry.encoding);
        keys.insert(QString::fromLatin1(entry.nameKey));

        // Round trip of the ASCII sample: encode through TextEncoder, then decode through ICU.
        EXPECT_EQ(decode(entry.encoding, encode(entry.encoding, ascii)), ascii);
        EXPECT_FALSE(displayName(entry.encoding).isEmpty());
        EXPECT_NE(entry.encoding, NoEncoding);
    }
}

TEST(StringEncodings, NumbersAboveThirtyOneBitsArePreserved)
{
    struct Case { StringEncoding encoding; const char *converter; };
    // Every number here has bit 31 set, so storing it in a signed 32-bit int would make it
    // negative. Each must still be found under its full value and name its ICU converter.
    const Case cases[] = {
        {0x8C000100ULL, "UTF-32"},   {0x90000100ULL, "UTF-16BE"}, {0x94000100ULL, "UTF-16LE"},
        {0x98000100ULL, "UTF-32BE"}, {0x9C000100ULL, "UTF-32LE"}, {0x80000A01ULL, "ibm-943_P15A-2003"},
        {0x80000632ULL, "gb18030"},
    };
    for (const Case &c : cases) {
        const Info *entry = info(c.encoding);
        ASSERT_NE(entry, nullptr) << c.encoding;
        EXPECT_EQ(entry->encoding, c.encoding);
        EXPECT_EQ(icuConverterName(c.encoding), QByteArray(c.converter));
    }
    // A number that only differs in the upper 32 bits is a different one.
    EXPECT_EQ(info(0x1'8C000100ULL), nullptr);
}

TEST(StringEncodings, CoreFoundationValuesMapToTheirNumbers)
{
    // The expected results show the mapping is not a plain copy: some values become named
    // constants, while 0x0632 and the unlisted 1 come back with bit 31 set.
    EXPECT_EQ(encodingForCoreFoundationValue(0x0100), UTF16);
    EXPECT_EQ(encodingForCoreFoundationValue(0x08000100), UTF8);
    EXPECT_EQ(encodingForCoreFoundationValue(0), MacOSRoman);
    EXPECT_EQ(encodingForCoreFoundationValue(0x0420), WindowsJapanese);
    EXPECT_EQ(encodingForCoreFoundationValue(0x0A01), ShiftJIS);
    EXPECT_EQ(encodingForCoreFoundationValue(0x0632), 0x80000632ULL);
    EXPECT_EQ(encodingForCoreFoundationValue(0x0C000100), UTF32);
    // No entry, still a stable number.
    EXPECT_EQ(encodingForCoreFoundationValue(1), 0x80000001ULL);
}

TEST(StringEncodings, MacCJKEncodingsWithoutConverterAreAbsent)
{
    // Each of these numbers must have no table entry and no converter name, and TextEncoder must
    // refuse it.
    for (StringEncoding encoding : {0x80000001ULL, 0x80000002ULL, 0x80000003ULL, 0x80000019ULL}) {
        EXPECT_EQ(info(encoding), nullptr) << encoding;
        EXPECT_TRUE(icuConverterName(encoding).isEmpty());
        EXPECT_FALSE(TextEncoder(encoding).isValid());
    }
}

TEST(StringEncodings, ShiftJISKeepsTheBackslash)
{
    // Both Japanese entries must keep byte 0x5C as the backslash in both directions; a
    // two-character decode also checks their double-byte side.
    for (StringEncoding encoding : {ShiftJIS, WindowsJapanese}) {
        EXPECT_EQ(encode(encoding, QStringLiteral("a\\b")), QByteArray("a\\b"));
        EXPECT_EQ(decode(encoding, QByteArray("a\\b")), QStringLiteral("a\\b"));
        EXPECT_EQ(decode(encoding, QByteArray("\x93\xfa\x96\x7b")), QStringLiteral("日本"));
    }
}

TEST(StringEncodings, WindowsLatin1HasTheEuroAt0x80)
{
    // One byte-level mapping in each direction for the Windows code page, plus one encode for Mac
    // OS Roman.
    EXPECT_EQ(decode(WindowsCP1252, QByteArray("\x80")), QStringLiteral("€"));
    EXPECT_EQ(encode(WindowsCP1252, QStringLiteral("€")), QByteArray("\x80"));
    EXPECT_EQ(encode(MacOSRoman, QStringLiteral("é")), QByteArray("\x8e"));
}

TEST(StringEncodings, IcuNamesAndDisplayNames)
{
    EXPECT_EQ(encodingForIcuName("UTF-8"), UTF8);
    EXPECT_EQ(encodingForIcuName("windows-1252"), WindowsCP1252);
    EXPECT_EQ(encodingForIcuName("ISO-8859-1"), ISOLatin1);
    EXPECT_EQ(encodingForIcuName("Shift_JIS"), ShiftJIS);
    // Unknown and empty names both give NoEncoding rather than any fallback entry.
    EXPECT_EQ(encodingForIcuName("no-such-charset"), NoEncoding);
    EXPECT_EQ(encodingForIcuName(""), NoEncoding);

    EXPECT_EQ(displayName(UTF8), QStringLiteral("Unicode (UTF-8)"));
    EXPECT_EQ(displayName(MacOSRoman), QStringLiteral("Western (Mac OS Roman)"));
    // NoEncoding has no entry, so its display name is empty.
    EXPECT_TRUE(displayName(NoEncoding).isEmpty());
}

TEST(TextEncoder, StreamWritesOneByteOrderMarkAcrossCalls)
{
    struct Case { StringEncoding encoding; QByteArray mark; };
    // UTF16 and UTF32 expect their little-endian byte order mark once at the start of the stream;
    // UTF16BigEndian and UTF8 expect no mark.
    const Case cases[] = {
        {UTF16, QByteArray("\xff\xfe", 2)},
        {UTF32, QByteArray("\xff\xfe\0\0", 4)},
        {UTF16BigEndian, QByteArray()},
        {UTF8, QByteArray()},
    };
    for (const Case &c : cases) {
        TextEncoder encoder(c.encoding);
        QByteArray bytes;
        // Three non-final chunks, then an empty final call that closes the stream without adding
        // text.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(encoder.encode(u"ab\n", bytes));
        ASSERT_TRUE(encoder.encode(QStringView(), bytes, true));
        const QByteArray one = encode(c.encoding, QStringLiteral("ab\n"));
        EXPECT_TRUE(bytes.startsWith(c.mark)) << c.encoding;
        // Expects one mark plus three unmarked chunks. For UTF16, a one-shot "ab\n" is 2 + 6 = 8
        // bytes, so the stream must be 2 + 3 × 6 = 20 bytes.
        EXPECT_EQ(bytes.size(), c.mark.size() + 3 * (one.size() - c.mark.size())) << c.encoding;
    }
}

TEST(TextEncoder, StopsAtACharacterTheEncodingLacks)
{
    TextEncoder encoder(MacOSRoman);
    QByteArray bytes("x");
    // The Chinese character has no Mac OS Roman byte. Encoding stops there: the bytes already in
    // the array stay in front, the character after it is never written, and failedCharacter names
    // the one that failed.
    EXPECT_FALSE(encoder.encode(u"ab中c", bytes));
    EXPECT_EQ(encoder.failedCharacter(), QStringLiteral("中"));
    EXPECT_TRUE(bytes.startsWith("x"));
    EXPECT_FALSE(bytes.contains('c'));

    // A lone surrogate fails even in UTF-8.
    TextEncoder utf8(UTF8);
    QByteArray out;
    const QChar broken[] = {QChar(u'a'), QChar(0xD800), QChar(u'b')};
    EXPECT_FALSE(utf8.encode(QStringView(broken, 3), out, true));
    EXPECT_EQ(utf8.failedCharacter(), QString(QChar(0xD800)));

    // Encoding number 0 yields an invalid encoder.
    EXPECT_FALSE(TextEncoder(0).isValid());
}
