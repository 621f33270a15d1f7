/*
 * Checks the keyed archive built on CBOR maps. The encode functions put values into a QCborMap
 * under string keys, archivedDataWithRootObject turns the map into bytes, unarchivedRootObject
 * reads it back, and the decode functions take the values out again. A decoder answers its
 * fallback when a key is missing or holds another type. An invalid colour or a null image is left
 * out of the map, so it decodes as absent. Bytes that are not exactly one whole map are refused
 * with NotAnArchive in ErrorDomain.
 */
#include "tabwright/platform/KeyedArchive.h"

#include <QCborArray>
#include <QImage>
#include <gtest/gtest.h>

#include <limits>

using namespace tabwright;

using namespace KeyedArchive;

TEST(KeyedArchive, KeepsSixtyFourBitValuesExactly)
{
    struct Case { qint64 signedValue; quint64 unsignedValue; };
    // The extremes of both the signed and the unsigned range, and zero, need all 64 bits to come
    // back equal.
    const Case cases[] = {
        {std::numeric_limits<qint64>::max(), 0x80000A01ULL},
        {std::numeric_limits<qint64>::min(), 0xFFFFFFFFULL},
        {-1, std::numeric_limits<quint64>::max()},
        {0, 0},
    };
    for (const Case &c : cases) {
        QCborMap coder;
        encodeInt64ForKey(coder, "s", c.signedValue);
        encodeUInt64ForKey(coder, "u", c.unsignedValue);
        encodeBoolForKey(coder, "b", true);
        // The map makes the full trip through bytes. The ASSERT ends the test before an empty
        // optional is dereferenced.
        const std::optional<QCborMap> back = unarchivedRootObject(archivedDataWithRootObject(coder));
        ASSERT_TRUE(back);
        EXPECT_EQ(decodeInt64ForKey(*back, "s"), c.signedValue);
        EXPECT_EQ(decodeUInt64ForKey(*back, "u"), c.unsignedValue);
        EXPECT_TRUE(decodeBoolForKey(*back, "b"));
    }
}

TEST(KeyedArchive, MissingOrMistypedValuesGiveTheFallback)
{
    QCborMap coder;
    coder.insert(QStringLiteral("text"), QStringLiteral("12"));
    coder.insert(QStringLiteral("real"), 1.5);
    // A string "12" is not read as a number, a real 1.5 is not read as an unsigned, and a string
    // is not read as a bool. Each of these answers the given fallback.
    EXPECT_EQ(decodeInt64ForKey(coder, "missing", 7), 7);
    EXPECT_EQ(decodeInt64ForKey(coder, "text", 7), 7);
    EXPECT_EQ(decodeUInt64ForKey(coder, "real", 4), 4u);
    EXPECT_TRUE(decodeBoolForKey(coder, "text", true));
    // containsValueForKey reports presence whatever the stored type is.
    EXPECT_FALSE(containsValueForKey(coder, "missing"));
    EXPECT_TRUE(containsValueForKey(coder, "text"));
}

TEST(KeyedArchive, BytesThatAreNotOneMapAreRefused)
{
    // A valid archive of one map, so that its bytes can be cut short or lengthened by one.
    const QByteArray validMap = archivedDataWithRootObject(QCborMap{{QStringLiteral("k"), 1}});
    const QByteArray cases[] = {
        QByteArray(),                                   // nothing
        QByteArray("not an archive at all"),            // text
        validMap.left(validMap.size() - 1),             // cut short
        validMap + QByteArray(1, '\x01'),               // trailing bytes
        QCborValue(QCborArray{1, 2}).toCbor(),          // an array, not a map
        QByteArray("\xbf\xff\xff\xff", 4),              // garbage after a start marker
    };
    for (const QByteArray &bytes : cases) {
        Error error;
        // The hex of the refused bytes names the failing case. The error must be filled in for
        // every refusal.
        EXPECT_FALSE(unarchivedRootObject(bytes, &error)) << bytes.toHex().constData();
        EXPECT_EQ(error.domain(), ErrorDomain);
        EXPECT_EQ(error.code(), NotAnArchive);
    }
}

TEST(KeyedArchive, KeepsColoursAndTreatsTheInvalidOneAsAbsent)
{
    QCborMap coder;
    // 128/255 rounds back to exactly 128 in eight bits, which the qRgba check below relies on.
    encodeColorForKey(coder, "yellow", QColor::fromRgbF(1, 1, 128 / 255.0f, 1));
    encodeColorForKey(coder, "glass", QColor(0, 0, 0, 102));
    encodeColorForKey(coder, "none", QColor());
    // These arrays were not written by encodeColorForKey: one is too short and one has a text
    // component. Both must decode as an invalid colour.
    coder.insert(QStringLiteral("short"), QCborArray{1, 0});
    coder.insert(QStringLiteral("text"), QCborArray{"1", 0, 0, 1});
    const std::optional<QCborMap> back = unarchivedRootObject(archivedDataWithRootObject(coder));
    ASSERT_TRUE(back);
    EXPECT_EQ(decodeColorForKey(*back, "yellow").rgba(), qRgba(255, 255, 128, 255));
    EXPECT_EQ(decodeColorForKey(*back, "glass").rgba(), qRgba(0, 0, 0, 102));
    EXPECT_FALSE(back->contains(QStringLiteral("none")));
    for (const char *key : {"none", "short", "text", "missing"})
        EXPECT_FALSE(decodeColorForKey(*back, key).isValid()) << key;
}

TEST(KeyedArchive, KeepsPicturesAndTreatsTheNullOneAsAbsent)
{
    // A half-transparent fill plus one red pixel, so a loss of alpha or a change in pixel order
    // would show.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 128));
    picture.setPixelColor(2, 1, Qt::red);
    QCborMap coder;
    encodeImageForKey(coder, "picture", picture);
    encodeImageForKey(coder, "none", QImage());
    coder.insert(QStringLiteral("garbled"), QByteArray("not a picture"));
    coder.insert(QStringLiteral("text"), QStringLiteral("picture.png"));
    const std::optional<QCborMap> back = unarchivedRootObject(archivedDataWithRootObject(coder));
    ASSERT_TRUE(back);
    // The decoded image need not come back in ARGB32. Converting it makes it comparable with the
    // original.
    const QImage decoded = decodeImageForKey(*back, "picture").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(decoded, picture);
    EXPECT_FALSE(back->contains(QStringLiteral("none")));
    for (const char *key : {"none", "garbled", "text", "missing"})
        EXPECT_TRUE(decodeImageForKey(*back, key).isNull()) << key;
}
