// The UTF-8 checks and decoding that the reader's fast paths take, against
// the plain character-by-character check and Qt's decoder, on text that
// mixes every length of character with damage of every kind, at every
// place of the 64-byte blocks the checks take at once.
#include "tabwright/FoundationExtensions/CSV/StreamingTextDecoder.h"
#include "tabwright/FoundationExtensions/Encodings/Utf8Sequence.h"

#include <QString>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace {

// The well-formed prefix as the plain check finds it, and whether it
// stopped at bytes that are not UTF-8 (rather than at a cut-off character
// or the end).
struct Prefix
{
    qsizetype valid = 0;
    bool invalid = false;
};

Prefix plainPrefix(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes.constData());
    Prefix prefix;
    while (prefix.valid < bytes.size()) {
        const int length = Utf8Sequence::length(s + prefix.valid, bytes.size() - prefix.valid);
        if (length <= 0) {
            prefix.invalid = length < 0;
            break;
        }
        prefix.valid += length;
    }
    return prefix;
}

QByteArray mixedText(std::mt19937 &random)
{
    static const QByteArray pieces[] = {
        "a", "plain text, ", "\xC3\xA9", "\xCE\xA9", "\xD0\x96", "\xE6\x9D\xB1", "\xE4\xBA\xAC", "\xEA\xB0\x80",
        "\xE0\xA4\x95", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xC2\x85", "\xE2\x80\xA8",
        // Words of one length of character, decoded many at a time.
        "\xCE\xB5\xCE\xBB\xCE\xB5\xCF\x85\xCE\xB8\xCE\xB5\xCF\x81\xCE\xAF\xCE\xB1",
        "\xD1\x83\xD0\xBD\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x82\xD0\xB5\xD1\x82",
        "\xE4\xB8\xAD\xE5\x8D\x8E\xE4\xBA\xBA\xE6\xB0\x91\xE5\x85\xB1\xE5\x92\x8C\xE5\x9B\xBD",
    };
    static const QByteArray damage[] = {
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80", "\xFF", "\xC3", "\xE6\x9D", "\xF0\x9F\x98", "\xE6\x41",
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> pickDamage(0, int(std::size(damage)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    QByteArray bytes;
    const int count = std::uniform_int_distribution<int>(0, 120)(random);
    const int damagePercent = percent(random) < 50 ? 0 : 3;
    for (int i = 0; i < count; ++i) {
        if (percent(random) < 40)
            bytes += QByteArray(std::uniform_int_distribution<int>(0, 70)(random), 'x');
        bytes += percent(random) < damagePercent ? damage[pickDamage(random)] : pieces[pick(random)];
    }
    return bytes;
}

} // namespace

// The check from a table, taken where four bytes can be read, answers as
// the stepwise one for every first byte with every second byte and the
// bytes that bound the third and fourth.
TEST(Utf8SequenceCheck, TheTableCheckAgreesWithTheStepwiseOne)
{
    const uchar edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    int mismatches = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            for (const uchar third : edges) {
                for (const uchar fourth : edges) {
                    const uchar bytes[4] = {uchar(lead), uchar(second), third, fourth};
                    if (Utf8Sequence::lengthWithRoom(bytes) != Utf8Sequence::length(bytes, 4) && ++mismatches < 5)
                        ADD_FAILURE() << std::hex << lead << " " << second << " " << int(third) << " " << int(fourth);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A piece checked in place keeps exactly the well-formed prefix the plain
// check finds, fails where it finds bytes that are not UTF-8, and its
// prefix decodes as Qt decodes it, whatever the place of each character in
// the blocks checked at once.
TEST(Utf8SequenceCheck, PiecesCheckedInPlaceAgreeWithThePlainCheck)
{
    std::mt19937 random(8080);
    for (int round = 0; round < 3000; ++round) {
        const QByteArray bytes = QByteArray(round % 67, 'p') + mixedText(random);
        const Prefix expected = plainPrefix(bytes);
        StreamingTextDecoder decoder("UTF-8");
        qsizetype valid = -1;
        const StreamingTextDecoder::Status status = decoder.validateInPlace(bytes.constData(), bytes.size(), valid);
        ASSERT_EQ(valid, expected.valid) << "round " << round << ": " << bytes.toHex(' ').constData();
        ASSERT_EQ(status == StreamingTextDecoder::Status::Invalid, expected.invalid) << "round " << round;
        std::vector<char16_t> units(static_cast<size_t>(valid));
        const qsizetype count = StreamingTextDecoder::decodeValidUtf8(bytes.constData(), valid, units.data());
        ASSERT_EQ(QStringView(units.data(), count), QString::fromUtf8(bytes.first(valid))) << "round " << round;
    }
}
