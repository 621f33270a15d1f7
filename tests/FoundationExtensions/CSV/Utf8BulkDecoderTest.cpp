// The reader's bulk UTF-8 decoding against Qt's decoder and the decoder
// that takes a character at a time: text of every length, with characters
// of every first byte at every place of the sixteen-byte windows, whatever
// bytes follow it, and never writing past the room it is given.
#include "tabwright/FoundationExtensions/CSV/StreamingTextDecoder.h"
#include "tabwright/FoundationExtensions/CSV/Utf8BulkDecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr char16_t kGuard = 0xFDD0;
constexpr qsizetype kRoomPastText = 16;
constexpr qsizetype kGuardUnits = 16;

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

// The first and last characters of each first byte's range, with the
// narrow second bytes of E0, ED, F0 and F4, and ASCII's ends.
QList<QByteArray> edgeCharacters()
{
    QList<QByteArray> characters = {QByteArray(1, '\0'), "a", "\x7F", ",", " "};
    for (int lead = 0xC2; lead <= 0xDF; ++lead) {
        characters.append(bytesOf({lead, 0x80}));
        characters.append(bytesOf({lead, 0xBF}));
    }
    for (int lead = 0xE0; lead <= 0xEF; ++lead) {
        const int low = lead == 0xE0 ? 0xA0 : 0x80;
        const int high = lead == 0xED ? 0x9F : 0xBF;
        characters.append(bytesOf({lead, low, 0x80}));
        characters.append(bytesOf({lead, high, 0xBF}));
    }
    for (int lead = 0xF0; lead <= 0xF4; ++lead) {
        const int low = lead == 0xF0 ? 0x90 : 0x80;
        const int high = lead == 0xF4 ? 0x8F : 0xBF;
        characters.append(bytesOf({lead, low, 0x80, 0x80}));
        characters.append(bytesOf({lead, high, 0xBF, 0xBF}));
    }
    return characters;
}

// Decodes `text` with `after` behind it in a buffer of exactly their size,
// checking that no unit past the room given was written.
QString bulkDecoded(const QByteArray &text, const QByteArray &after)
{
    const QByteArray bytes = text + after;
    const std::vector<char> readable(bytes.begin(), bytes.end());
    std::vector<char16_t> out(size_t(text.size() + kRoomPastText + kGuardUnits), kGuard);
    const qsizetype units = Utf8BulkDecoder::decode(readable.data(), text.size(), qsizetype(readable.size()), out.data());
    for (size_t k = size_t(text.size() + kRoomPastText); k < out.size(); ++k) {
        if (out[k] != kGuard) {
            ADD_FAILURE() << "written past the room at unit " << k << " for " << text.toHex(' ').constData();
            break;
        }
    }
    return QString(reinterpret_cast<const QChar *>(out.data()), units);
}

// What may follow the text in the reader's buffer: anything at all.
QByteArray bytesAfter(std::mt19937 &random)
{
    static const QByteArray kinds[] = {"", ",", "\n", "\x80\x80\x80", "\xE4\xB8", "\xFF\xFE", "x,y,z\r\n"};
    QByteArray after;
    const int count = std::uniform_int_distribution<int>(0, 6)(random);
    for (int i = 0; i < count; ++i)
        after += kinds[std::uniform_int_distribution<int>(0, int(std::size(kinds)) - 1)(random)];
    return after;
}

} // namespace

// Texts of each length up to 80 bytes, of characters drawn at random from
// those at the edges of every first byte's range (more often from one
// length of character, as words are), each followed by bytes that do not
// belong to it, decode as Qt decodes them.
TEST(Utf8BulkDecoder, MixedTextOfEveryLengthDecodesAsQtDecodesIt)
{
    const QList<QByteArray> characters = edgeCharacters();
    std::mt19937 random(7676);
    std::uniform_int_distribution<int> pick(0, int(characters.size()) - 1);
    for (int length = 0; length <= 80; ++length) {
        for (int round = 0; round < 60; ++round) {
            QByteArray text;
            const QByteArray &favourite = characters[pick(random)];
            while (text.size() < length) {
                const QByteArray &next = round % 2 ? favourite : characters[pick(random)];
                if (text.size() + next.size() > length)
                    break;
                text += next;
            }
            const QString decoded = bulkDecoded(text, bytesAfter(random));
            ASSERT_EQ(decoded, QString::fromUtf8(text)) << text.toHex(' ').constData();
            std::vector<char16_t> stepwise(size_t(text.size()));
            const qsizetype units = StreamingTextDecoder::decodeValidUtf8(text.constData(), text.size(), stepwise.data());
            ASSERT_EQ(decoded, QStringView(stepwise.data(), units)) << text.toHex(' ').constData();
        }
    }
}

// Each edge character at every place of a window, behind ASCII or behind
// three-byte characters, with the text ending right after it or further on.
TEST(Utf8BulkDecoder, EachCharacterAtEveryPlaceOfAWindow)
{
    const QByteArray before[] = {"a", "\xE4\xB8\xAD", "\xCE\xA9"};
    for (const QByteArray &character : edgeCharacters()) {
        for (const QByteArray &filler : before) {
            for (int count = 0; count <= 20; ++count) {
                const QByteArray lead = filler.repeated(count);
                for (const QByteArray &text : {lead + character, lead + character + "\xD0\x96xyz\xE6\x9D\xB1"}) {
                    for (const QByteArray &after : {QByteArray(), QByteArray(20, '\x80')})
                        ASSERT_EQ(bulkDecoded(text, after), QString::fromUtf8(text)) << text.toHex(' ').constData();
                }
            }
        }
    }
}

// Every character of every plane, one after the other.
TEST(Utf8BulkDecoder, EveryCharacterDecodes)
{
    std::vector<char32_t> codePoints;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint < 0xD800 || codePoint > 0xDFFF)
            codePoints.push_back(codePoint);
    }
    const QString all = QString::fromUcs4(codePoints.data(), qsizetype(codePoints.size()));
    EXPECT_TRUE(bulkDecoded(all.toUtf8(), QByteArray()) == all);
}
