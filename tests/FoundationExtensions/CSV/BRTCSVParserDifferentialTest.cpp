// The reader's shortcuts against the plain reference reader, on random text
// over the characters that matter to the rules, at several chunk sizes.
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "CSVReferenceReader.h"
#include "CSVTrace.h"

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
    };
    const QString delimiters[] = {",", QStringLiteral("\u00E6")};
    for (const QByteArray &input : cases) {
        for (const QString &delimiter : delimiters) {
            CSVTrace::Options options;
            options.delimiter = delimiter;
            const QString expected = CSVReference::trace(input, options);
            for (quint64 chunkSize : {1ull, 3ull, 63ull, 64ull, 65ull, 16384ull}) {
                options.chunkSize = chunkSize;
                EXPECT_EQ(CSVTrace::parseBytes(input, options), expected)
                    << "input " << input.toHex(' ').constData() << " chunk " << chunkSize;
            }
        }
    }
}
