// The reader's shortcuts against the plain reference reader, on random text
// over the characters that matter to the rules, at several chunk sizes, in
// both dialects (a backslash that escapes, and one that does not).
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "CSVReferenceReader.h"
#include "CSVTrace.h"
#include "tabwright/platform/StringEncodings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace {

const QByteArray kAlphabet[] = {
    "a", ",", ";", "\t", "\"", "\\", "#", " ", "\r", "\n",
    "\xC2\x85", "\xE2\x80\xA8", "\xC3\xA9", "\xCC\x81", "\xF0\x9F\x98\x80",
    // Greek, CJK, ZWJ, a skin-tone modifier (a mark outside the basic plane),
    // Hangul jamo, a Devanagari virama and sign, a NUL.
    "\xCE\xA9", "\xE6\x9D\xB1", "\xE2\x80\x8D", "\xF0\x9F\x8F\xBB", "\xE1\x84\x80", "\xE1\x85\xA1",
    "\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE0\xA4\xBE", QByteArray("\0", 1),
    // A prepend character, a regional indicator, a vertical tab, a pipe.
    "\xD8\x80", "\xF0\x9F\x87\xBA", "\x0B", "|",
};

// Text as most files beyond ASCII hold it: words of one script, two or
// three bytes a letter, long enough to be decoded many letters at a time,
// among the characters that matter to the rules, white space beyond ASCII
// (trimmed when asked) and characters that end a run.
const QByteArray kWordsAlphabet[] = {
    "\xCE\xB1\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",                    // Greek
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\xD1\x83\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0", // Cyrillic
    "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD",                         // Chinese
    "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x83", "\xE1\x9A\x80",       // white space beyond ASCII
    "\xC2\xAB", "\xE2\x80\x94", "\xC2\x85", "\xE2\x80\xA9", "\xD8\x80", "\xCC\x81",
    ",", ";", "\"", "\\", " ", "\n", "\r\n", "#", "x",
};

template<size_t N>
QByteArray randomInput(std::mt19937 &random, const QByteArray (&alphabet)[N])
{
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, int(N) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    QByteArray bytes;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
        // Runs of plain letters exercise the shortcuts' stopping points.
        if (percent(random) < 15)
            bytes += QByteArray(length(random), 'b');
        else
            bytes += alphabet[pick(random)];
    }
    const int damage = percent(random);
    if (damage < 4 && !bytes.isEmpty())
        bytes.insert(std::uniform_int_distribution<int>(0, bytes.size())(random), '\xFF');
    else if (damage < 8)
        bytes += "\xE2\x80";   // cut-off character at the end
    else if (damage < 11)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// Whether the reader, fed in each of the chunk sizes, gives the reference's
// events; the first difference is reported.
bool sameEventsAsTheReference(const QByteArray &input, CSVTrace::Options options,
                              std::initializer_list<quint64> chunkSizes)
{
    const QString expected = CSVReference::trace(input, options);
    for (quint64 chunkSize : chunkSizes) {
        options.chunkSize = chunkSize;
        const QString actual = CSVTrace::parseBytes(input, options);
        if (actual != expected) {
            ADD_FAILURE() << "input " << input.toHex(' ').constData() << " chunk " << chunkSize
                          << "\n expected " << expected.toStdString() << "\n actual   " << actual.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace

TEST(CSVReaderDifferential, SameEventsAsTheReferenceOnRandomText)
{
    std::mt19937 random(20261214);
    // Besides the usual ones, a pipe, delimiters that segmentation would join
    // to their neighbours (a combining mark, a joiner, a prepend character)
    // and one whose code equals the first byte of a UTF-8 character of the
    // alphabet.
    const QString delimiters[] = {",", ";", "\t", "|", QStringLiteral("\u0301"), QStringLiteral("\u200D"),
                                  QStringLiteral("\u0600"), QStringLiteral("\u00E6")};
    int mismatches = 0;
    for (int round = 0; round < 7000 && mismatches < 5; ++round) {
        const QByteArray input = randomInput(random, kAlphabet);
        CSVTrace::Options options;
        options.delimiter = delimiters[round % std::size(delimiters)];
        options.trimSpaces = (round / std::size(delimiters)) % 2;
        options.backslashEscapes = (round / std::size(delimiters) / 2) % 2;
        if (!sameEventsAsTheReference(input, options, {1, 2, 3, 7, 64, 16384}))
            ++mismatches;
    }
}

// Long runs of letters beyond ASCII are passed over in bulk, and the fields
// they make are decoded in one go: trimmed or not, with a delimiter beyond
// ASCII or not, the events are those of the reference.
TEST(CSVReaderDifferential, SameEventsAsTheReferenceOnWordsBeyondAscii)
{
    std::mt19937 random(20261216);
    const QString delimiters[] = {",", ";", QStringLiteral("\u00AB"), QStringLiteral("\u3000")};
    int mismatches = 0;
    for (int round = 0; round < 4000 && mismatches < 5; ++round) {
        QByteArray input;
        for (int part = 0; part < 4; ++part)
            input += randomInput(random, kWordsAlphabet);
        CSVTrace::Options options;
        options.delimiter = delimiters[round % std::size(delimiters)];
        options.trimSpaces = (round / std::size(delimiters)) % 2;
        options.backslashEscapes = (round / std::size(delimiters) / 2) % 2;
        if (!sameEventsAsTheReference(input, options, {1, 5, 64, 16384}))
            ++mismatches;
    }
}

// The reader scans its bytes in blocks of 64 and checks them where they were
// read: special bytes, cut characters and bad bytes on either side of a
// block or read boundary.
TEST(CSVReaderDifferential, SameEventsAsTheReferenceAroundBlockBoundaries)
{
    const QByteArray plain63(63, 'x');
    const QByteArray plain64(64, 'y');
    const QByteArray cases[] = {
        plain63 + ",a\n",
        plain64 + ",a\n",
        plain63 + "\xC3\xA9,b\n",        // a two-byte character across the block boundary
        plain64 + "\xFF,c\n",             // a bad byte right after a full block
        plain64 + "\xE2\x80",             // a cut-off character after a full block
        plain64 + plain64,                // the input ends with a full block
        plain63 + "\r" + "\n" + "d,e\r",  // CR LF across the boundary, a CR at the very end
        plain63 + "\"" + plain64 + ",\"\"\n\",f\n",
        QByteArray("a,b\n").repeated(40) + QByteArray("#c,d\n") + QByteArray("\xE6\x9D\xB1,e\n").repeated(20),
        plain63 + "\xC3\xA6" + plain64 + "\xC3\xA6,\xC3\xA6\n",   // the delimiter \u00E6 in its UTF-8 form
        plain64 + QByteArray("\0,\0\n", 4) + plain63 + "\x0B,g\n",
        // Fields beyond ASCII that begin in one block and end in the next.
        QByteArray(62, 'x') + "\xCE\xA9\xCE\xA9,h\n",
        "\xCE\xA9" + plain63 + ",i\n" + plain63 + "\xE6\x9D\xB1\xE6\x9D\xB1\n",
        "j," + QByteArray("\xD0\x96").repeated(70) + ",k\n",
        // Backslashes before a quote, the delimiter and a line end on
        // either side of a block boundary.
        plain63 + "\\\"\",l\\\n\"m\\\"\"n\",o\\\\\n",
        QByteArray(62, 'x') + "\\,p\\\r\n\"{\"\"q\"\":\"\"r\\\"\"s\"\"}\"\n",
    };
    const QString delimiters[] = {",", QStringLiteral("\u00E6")};
    for (const QByteArray &input : cases) {
        for (const int variant : {0, 1, 2, 3}) {
            CSVTrace::Options options;
            options.delimiter = delimiters[variant & 1];
            options.backslashEscapes = variant & 2;
            const QString expected = CSVReference::trace(input, options);
            for (quint64 chunkSize : {1ull, 3ull, 63ull, 64ull, 65ull, 16384ull}) {
                options.chunkSize = chunkSize;
                EXPECT_EQ(CSVTrace::parseBytes(input, options), expected)
                    << "input " << input.toHex(' ').constData() << " chunk " << chunkSize;
            }
        }
    }
}

// Decoded text is read in whole fields too: the same random text as UTF-16
// (with a lone surrogate, a cut-off unit or a prepend character beyond the
// basic plane now and then) and each byte as
// Latin-1 (where 0x85 is a line break) gives the reference's events.
TEST(CSVReaderDifferential, SameEventsAsTheReferenceInDecodedText)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> percent(0, 99);
    const QString delimiters[] = {",", "\t", QStringLiteral("\u0600"), QStringLiteral("\u00E6"),
                                  QStringLiteral("\u3000")};
    int mismatches = 0;
    for (int round = 0; round < 4000 && mismatches < 5; ++round) {
        QByteArray utf8;
        for (int part = 0; part < 3; ++part)
            utf8 += round % 2 ? randomInput(random, kWordsAlphabet) : randomInput(random, kAlphabet);
        QString text = QString::fromUtf8(utf8);
        const int damage = percent(random);
        if (damage < 5)
            text.insert(std::uniform_int_distribution<int>(0, text.size())(random), QChar(0xD83D));
        else if (damage < 10)
            text.insert(std::uniform_int_distribution<int>(0, text.size())(random), QChar(0xDE00));
        // A prepend character beyond the basic plane, which joins what
        // follows: before a quote, it hides the quote.
        if (damage >= 80) {
            const qsizetype quote = text.indexOf(u'"', std::uniform_int_distribution<int>(0, text.size())(random));
            text.insert(quote < 0 ? text.size() : quote, QStringView(u"\U000110BD"));
        }
        QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        if (percent(random) < 5)
            utf16.chop(1);
        CSVTrace::Options options;
        options.delimiter = delimiters[round % std::size(delimiters)];
        options.trimSpaces = (round / std::size(delimiters)) % 2;
        options.backslashEscapes = (round / std::size(delimiters) / 2) % 2;
        options.encoding = StringEncodings::UTF16LittleEndian;
        if (!sameEventsAsTheReference(utf16, options, {1, 2, 7, 64, 16384}))
            ++mismatches;
        if (options.delimiter.at(0).unicode() < 0x100) {
            options.encoding = StringEncodings::ISOLatin1;
            if (!sameEventsAsTheReference(utf8, options, {1, 3, 64, 16384}))
                ++mismatches;
        }
    }
}

// Decoded text is scanned in blocks of 32 units: the units that stop the
// scan on either side of a block boundary, and prepend characters (which
// hide the quote after them) in and beyond the basic plane.
TEST(CSVReaderDifferential, SameEventsAsTheReferenceInDecodedTextAroundBlockBoundaries)
{
    const QString plain31(31, u'x');
    const QString plain32(32, u'y');
    const QString prepend = QStringLiteral("\u0600");
    const QString prependBeyond = QString::fromUcs4(U"\U000110BD");
    const QString cases[] = {
        plain31 + ",a\n",
        plain32 + ",a\r\n",
        plain31 + "\"" + plain32 + ",\"\"\n\",b\n",            // a quoted field across blocks
        // A prepend character before the closing quote, inside a block and
        // at its end.
        "\"xx" + prepend + "\",c\"\n" + plain32 + "\n",
        "\"xx" + prependBeyond + "\",d\"\n" + plain32 + "\n",
        "\"" + plain31 + prependBeyond + "\",d\"\n",
        plain32 + prependBeyond + ",e\n" + prependBeyond + plain32 + "\n",
        plain31 + QString::fromUcs4(U"\U0001F600") + ",f\n",   // a pair across the block boundary
        plain32 + "\x0B" + ",g\n" + plain31 + "\r",             // a vertical tab, a CR at the very end
        plain32 + QStringLiteral("\u0085") + plain31 + QStringLiteral("\u2028,h\n"),
        QStringLiteral("  \u00A0\u3000i \u3000,\"  j\u2003\",k  \n") + plain32 + "\"\n",
        plain31 + QStringLiteral("\u0600") + plain32 + QStringLiteral("\u0600,\u0600\n"),
        plain31 + "\\\"\",l\\\n\"m\\\"\"n\",o\\\\\n" + plain32 + "\\\r\n",
    };
    const QString delimiters[] = {",", QStringLiteral("\u0600")};
    for (const QString &text : cases) {
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        for (const QString &delimiter : delimiters) {
            for (const int variant : {0, 1, 2, 3}) {
                CSVTrace::Options options;
                options.delimiter = delimiter;
                options.trimSpaces = variant & 1;
                options.backslashEscapes = variant & 2;
                options.encoding = StringEncodings::UTF16LittleEndian;
                EXPECT_TRUE(sameEventsAsTheReference(utf16, options, {1, 2, 63, 64, 65, 16384}));
            }
        }
    }
}
