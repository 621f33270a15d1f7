/*
 * Tests how the encoding of a file or byte array is guessed. A byte-order mark decides first;
 * otherwise valid UTF-8 wins. Bytes that are not UTF-8 give ISO Latin 1, or Windows CP1252 once
 * bytes from 0x80 to 0x9F appear. Empty input, unreadable paths and folders give UTF-8, and bytes
 * past EncodingGuess::SampleSize are never read. autoDetectedStringEncodingOfData only logs its
 * candidates through CapturedMessages and always answers UTF-8. isValidUtf8 is tested separately,
 * including text that may stop partway through a character.
 */
#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/FoundationExtensions/Encodings/EncodingGuess.h"
#include "tabwright/platform/StringEncodings.h"
#include "CapturedMessages.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace StringEncodings;

namespace {

// The accented letters are single bytes from 0xC0 up, so the text is not valid UTF-8 and has no
// bytes between 0x80 and 0x9F. The literal is split after \xdf so that the following 'e' is not
// read as another hex digit.
const QByteArray LatinText = "Name;City;Note\nJos\xe9;M\xfcnchen;Stra\xdf" "e\nFran\xe7ois;Z\xfcrich;gar\xe7on\n"
                             "Ang\xe9lique;Ume\xe5;s\xf8ster\n";

} // namespace

TEST(EncodingForFile, GuessesFromMarksValidityAndDetection)
{
    struct Case { const char *name; QByteArray bytes; StringEncoding expected; };
    const Case cases[] = {
        {"utf16le-mark", QByteArray("\xFF\xFE" "a\0;\0b\0", 8), UTF16},
        {"utf16be-mark", QByteArray("\xFE\xFF\0a\0;\0b", 8), UTF16},
        {"utf32le-mark", QByteArray("\xFF\xFE\0\0a\0\0\0", 8), UTF32},
        {"utf32be-mark", QByteArray("\0\0\xFE\xFF\0\0\0a", 8), UTF32},
        {"utf8-mark", QByteArray("\xEF\xBB\xBF" "a;b\n"), UTF8},
        {"ascii", QByteArray("a,b,c\n1,2,3\n"), UTF8},
        {"utf8", QByteArray("Stra\xC3\x9F" "e;\xE6\x97\xA5\xE6\x9C\xAC;\xF0\x9F\x98\x80\n"), UTF8},
        {"latin1", LatinText, ISOLatin1},
        {"cp1252", LatinText + "Price;\x80 10;\x93quoted\x94\n", WindowsCP1252},
        {"empty", QByteArray(), UTF8},
    };
    for (const Case &c : cases) {
        // Each case writes its own scratch file, named after the case.
        const QString path = TestSupport::writeScratchFile(QStringLiteral("guess-%1.csv").arg(c.name), c.bytes);
        EXPECT_EQ(BRTEncodingManager::encodingForFile(path), c.expected) << c.name;
    }
}

// The sniffing of bytes in hand only logs what it finds: its answer is UTF-8.
TEST(AutoDetectedEncodingOfData, LogsTheCandidatesAndAnswersUtf8)
{
    {
        // Each block has its own CapturedMessages, so its log lines are checked apart from the
        // other blocks.
        CapturedMessages messages;
        EXPECT_EQ(BRTEncodingManager::autoDetectedStringEncodingOfData(LatinText), UTF8);
        const QStringList lines = messages.lines();
        ASSERT_GE(lines.size(), 2) << lines.join('\n').toStdString();
        const QString latin = "encoding: " + displayName(ISOLatin1);
        EXPECT_TRUE(lines.contains(latin)) << lines.join('\n').toStdString();
        // The last line starts with "result: (" and names the candidates, ISO Latin 1 among them.
        // Every earlier line begins with "encoding: ".
        EXPECT_TRUE(lines.constLast().startsWith("result: (")) << lines.constLast().toStdString();
        EXPECT_TRUE(lines.constLast().contains(displayName(ISOLatin1)));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith("encoding: ")) << lines[i].toStdString();
    }
    {
        CapturedMessages messages;
        EXPECT_EQ(BRTEncodingManager::autoDetectedStringEncodingOfData(QByteArray("\xFF\xFE" "a\0;\0b\0", 8)), UTF8);
        EXPECT_TRUE(messages.lines().constLast().startsWith("result: ("));
    }
    {
        CapturedMessages messages;
        EXPECT_EQ(BRTEncodingManager::autoDetectedStringEncodingOfData(QByteArray()), UTF8);
        // Empty data logs exactly one failure line, yet the answer is still UTF-8.
        EXPECT_EQ(messages.lines(), QStringList{"TECSniffer - sniff: Failed to sniff text encoding."});
    }
}

TEST(EncodingForFile, UnreadablePathsGuessUtf8)
{
    EXPECT_EQ(BRTEncodingManager::encodingForFile(QStringLiteral("/nonexistent/file.csv")), UTF8);
    EXPECT_EQ(BRTEncodingManager::encodingForFile(QString()), UTF8);
    const QString folder = QDir(TestSupport::scratchDirectory()).filePath(QStringLiteral("guess-folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder cannot be read as a file, so it also gives UTF-8.
    EXPECT_EQ(BRTEncodingManager::encodingForFile(folder), UTF8);
}

TEST(EncodingForFile, LooksAtTheFirstMillionBytesOnly)
{
    // Latin-1 bytes after the sample cannot be seen.
    QByteArray late(EncodingGuess::SampleSize, 'a');
    late += LatinText;
    EXPECT_EQ(BRTEncodingManager::encodingForFile(TestSupport::writeScratchFile(QStringLiteral("late-latin1.csv"), late)),
              UTF8);

    // A sequence cut by the sample's end is still UTF-8 when the file goes on.
    QByteArray cut(EncodingGuess::SampleSize - 1, 'a');
    cut += "\xC3\xA9 and more\n";
    EXPECT_EQ(BRTEncodingManager::encodingForFile(TestSupport::writeScratchFile(QStringLiteral("cut-utf8.csv"), cut)),
              UTF8);
}

TEST(EncodingGuess, Utf8Validity)
{
    // mayEndCut says whether the bytes may stop partway through a sequence. The same truncated
    // bytes are valid only when it is true.
    struct Case { QByteArray bytes; bool mayEndCut; bool valid; };
    const Case cases[] = {
        {"plain", false, true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false, true},
        {"\xC0\xAF", true, false},             // overlong '/'
        {"\xE0\x80\xAF", true, false},         // overlong, three bytes
        {"\xED\xA0\x80", true, false},         // surrogate
        {"\xF4\x90\x80\x80", true, false},     // above U+10FFFF
        {"\xF5\x80\x80\x80", true, false},     // lead byte that never occurs
        {"a\x80", true, false},                // stray continuation byte
        {"a\xC3", true, true},                 // cut after the lead byte
        {"a\xF0\x9F\x98", true, true},
        {"a\xF0\x9F\x98", false, false},       // same, at the end of the whole text
        {"a\xE0\x80", true, false},            // cut, but already not a valid start
        {"\xC3" "a", true, false},             // lead byte without continuation
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodingGuess::isValidUtf8(c.bytes, c.mayEndCut), c.valid) << c.bytes.toHex().constData();
}
