/*
 * Checks the application's single defaults store against its file: values read back with their
 * exact type by a fresh QSettings reader, registered fallbacks stay in memory only, typed reads
 * convert or come back empty, a damaged file is set aside, writes wait for the event loop, and
 * every change is announced. The fixture resets the one shared instance before and after each
 * test, so no stored or registered value passes from one test to the next. The last test writes
 * crafted files and reads them through the store's file format, outside the fixture.
 */
#include "tabwright/platform/UserDefaults.h"

#include "tabwright/platform/DefaultsFileCheck.h"

#include "tabwright/platform/Foundation.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    // resetAll forgets stored and registered values and the file's entries alike, so each test
    // sees an empty store.
    void SetUp() override { defaults()->resetAll(); }
    void TearDown() override { defaults()->resetAll(); }
    static UserDefaults *defaults() { return UserDefaults::standardUserDefaults(); }

    // A fresh reader of the same file, as the next start of the application
    // would see it.
    static QVariant reread(const QString &key)
    {
        // Uses the same file name, format and key mapping as the store, so the value it finds is
        // what the file holds and not the store's memory.
        QSettings settings(defaults()->fileName(), UserDefaults::fileFormat());
        return settings.value(UserDefaults::settingsKey(key));
    }
};

TEST_F(UserDefaultsTest, KeepsItsFileInTheRedirectedConfigurationFolder)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(defaults()->fileName().startsWith(folder + "/Tabwright/")) << qPrintable(defaults()->fileName());
    // Guards against the tests writing into the real configuration folder under the home
    // directory.
    EXPECT_FALSE(folder.startsWith(QDir::homePath() + "/.config"));
}

TEST_F(UserDefaultsTest, StoredValuesRoundTripExactlyThroughTheFile)
{
    const QVariantMap suppressed{{"remove-rows", false}, {"remove-columns", true}};
    const QVariantList encodings{QVariant::fromValue<quint64>(0x80000A01ULL), QVariant::fromValue<quint64>(4)};
    defaults()->setUnsignedIntegerForKey(0x80000A01ULL, "Unsigned");
    defaults()->setIntegerForKey(NotFound, "NotFound");
    defaults()->setIntegerForKey(-3, "Negative");
    defaults()->setObjectForKey(encodings, "Encodings");
    defaults()->setObjectForKey(QVariantList(), "EmptyList");
    defaults()->setObjectForKey(suppressed, "PVNAppKitSuppressedAlertsIdentifierDictionary");
    defaults()->setObjectForKey(QByteArray("\0\1\2", 3), "Data");
    defaults()->setObjectForKey(QStringLiteral("a/b\\c%d"), "Key/with\\slashes");

    EXPECT_EQ(defaults()->unsignedIntegerForKey("Unsigned"), 0x80000A01ULL);
    EXPECT_EQ(defaults()->integerForKey("NotFound"), NotFound);
    // The integer stored as NotFound reads back unsigned as 2^63 − 1, the largest signed 64-bit
    // value.
    EXPECT_EQ(defaults()->unsignedIntegerForKey("NotFound"), 9223372036854775807ULL);
    EXPECT_EQ(defaults()->integerForKey("Negative"), -3);
    EXPECT_EQ(defaults()->arrayForKey("Encodings"), encodings);
    EXPECT_EQ(defaults()->dictionaryForKey("PVNAppKitSuppressedAlertsIdentifierDictionary"), suppressed);
    EXPECT_EQ(defaults()->dataForKey("Data"), QByteArray("\0\1\2", 3));
    EXPECT_EQ(defaults()->stringForKey("Key/with\\slashes"), "a/b\\c%d");

    // Another reader of the file sees the same types, not strings.
    const QVariant unsignedValue = reread("Unsigned");
    // The file must keep the unsigned 64-bit type, not a string or a signed number.
    EXPECT_EQ(unsignedValue.typeId(), QMetaType::ULongLong);
    EXPECT_EQ(unsignedValue.toULongLong(), 0x80000A01ULL);
    EXPECT_EQ(reread("NotFound").toLongLong(), NotFound);
    EXPECT_EQ(reread("Encodings").toList(), encodings);
    const QVariant emptyList = reread("EmptyList");
    EXPECT_TRUE(emptyList.isValid()); // an empty list is not an absent key
    EXPECT_EQ(emptyList.typeId(), QMetaType::QVariantList);
}

TEST_F(UserDefaultsTest, RegisteredValuesAreFallbacksThatAreNeverWritten)
{
    defaults()->registerDefaults({{"BRTICPageUnitMeasurementType", 2}, {"Flag", true}});
    // Registrations merge key by key: the second call replaces only this key, and Flag from the
    // first call stays.
    defaults()->registerDefaults({{"BRTICPageUnitMeasurementType", 3}}); // later registration wins
    EXPECT_EQ(defaults()->integerForKey("BRTICPageUnitMeasurementType"), 3);
    EXPECT_TRUE(defaults()->boolForKey("Flag"));
    // Registered values live only in memory; the file has no entry for the key.
    EXPECT_FALSE(reread("BRTICPageUnitMeasurementType").isValid());

    defaults()->setIntegerForKey(0, "BRTICPageUnitMeasurementType");
    EXPECT_EQ(defaults()->integerForKey("BRTICPageUnitMeasurementType"), 0); // stored 0 beats registered 3
    defaults()->removeObjectForKey("BRTICPageUnitMeasurementType");
    // Removing the stored value uncovers the registered one again.
    EXPECT_EQ(defaults()->integerForKey("BRTICPageUnitMeasurementType"), 3);
}

TEST_F(UserDefaultsTest, AbsentOrMismatchedValuesReadAsEmpty)
{
    defaults()->setObjectForKey(QStringLiteral("text"), "Text");
    defaults()->setObjectForKey(QVariantList{1}, "List");

    // An absent key is an invalid variant, and each typed read turns it into zero, false or empty.
    EXPECT_FALSE(defaults()->objectForKey("Absent").isValid());
    EXPECT_EQ(defaults()->stringForKey("Absent"), QString());
    EXPECT_FALSE(defaults()->boolForKey("Absent"));
    EXPECT_EQ(defaults()->integerForKey("Absent"), 0);
    EXPECT_EQ(defaults()->unsignedIntegerForKey("Absent"), 0u);
    EXPECT_EQ(defaults()->doubleForKey("Absent"), 0.0);
    // A stored value of another kind reads as empty, not converted: text is no array, a list is no
    // dictionary.
    EXPECT_TRUE(defaults()->arrayForKey("Text").isEmpty());
    EXPECT_TRUE(defaults()->dictionaryForKey("List").isEmpty());
    EXPECT_TRUE(defaults()->dataForKey("Text").isEmpty());
    EXPECT_EQ(defaults()->stringForKey("List"), QString());
}

TEST_F(UserDefaultsTest, TypedReadsConvertBetweenNumbersAndText)
{
    struct Case
    {
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        quint64 asUnsigned;
        QString asString;
    };
    // Each row is a stored value and what the four typed reads return: -1 read unsigned wraps to
    // 18446744073709551615, 2.75 truncates to 2, " 42 " is trimmed for numbers but kept as text,
    // and "YES" is true yet reads as integer 0.
    const Case cases[] = {
        {QVariant(true), true, 1, 1, QString()},
        {QVariant(0), false, 0, 0, "0"},
        {QVariant::fromValue<qint64>(-1), true, -1, 18446744073709551615ULL, "-1"},
        {QVariant::fromValue<quint64>(18446744073709551615ULL), true, -1, 18446744073709551615ULL,
         "18446744073709551615"},
        {QVariant(2.75), true, 2, 2, "2.75"},
        {QVariant("YES"), true, 0, 0, "YES"},
        {QVariant(" 42 "), true, 42, 42, " 42 "},
        {QVariant("2147486209"), true, 2147486209LL, 2147486209ULL, "2147486209"},
        {QVariant("no"), false, 0, 0, "no"},
    };
    for (const Case &c : cases) {
        defaults()->setObjectForKey(c.stored, "Value");
        // Names the failing row in the message, since the loop reuses one key.
        const QString label = c.stored.toString();
        EXPECT_EQ(defaults()->boolForKey("Value"), c.asBool) << qPrintable(label);
        EXPECT_EQ(defaults()->integerForKey("Value"), c.asInteger) << qPrintable(label);
        EXPECT_EQ(defaults()->unsignedIntegerForKey("Value"), c.asUnsigned) << qPrintable(label);
        EXPECT_EQ(defaults()->stringForKey("Value"), c.asString) << qPrintable(label);
    }
}

TEST_F(UserDefaultsTest, ADamagedFileIsSetAsideBeforeItIsReplaced)
{
    defaults()->setIntegerForKey(1, "Before");
    const QString path = defaults()->fileName();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Longer garbage than the valid file, so no part of the old contents is left to read as
        // valid.
        file.write("not a defaults file, and longer than the one before it");
    }
    defaults()->setIntegerForKey(2, "After");
    // Forces the pending write, which finds the damaged file and moves it aside before writing a
    // new one.
    defaults()->synchronize();
    EXPECT_EQ(defaults()->integerForKey("After"), 2);
    EXPECT_EQ(reread("After").toLongLong(), 2);
    QFile damaged(path + ".damaged");
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_TRUE(damaged.readAll().startsWith("not a defaults file"));
    // Removed here, since resetAll does not clear this side file.
    damaged.remove();
}

TEST_F(UserDefaultsTest, ARunOfSetsIsWrittenOnceAtTheNextTurnOfTheEventLoop)
{
    // Flushes anything pending first, so the bytes read next are a stable starting point.
    defaults()->synchronize();
    const auto fileBytes = [] {
        QFile file(defaults()->fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    for (int i = 0; i < 5; ++i)
        defaults()->setIntegerForKey(i, QStringLiteral("Key%1").arg(i));
    // Five sets leave the file untouched until the event loop turns, while reads already see the
    // new values.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(defaults()->integerForKey("Key4"), 4);

    // Runs the deferred write, which holds all five keys at once.
    QCoreApplication::processEvents();
    EXPECT_NE(fileBytes(), before);
    QSettings settings(defaults()->fileName(), UserDefaults::fileFormat());
    EXPECT_EQ(settings.value(UserDefaults::settingsKey("Key4")).toLongLong(), 4);
}

TEST_F(UserDefaultsTest, AnnouncesEveryChangeAndResetForgetsEverything)
{
    QStringList changed;
    const auto connection = QObject::connect(defaults(), &UserDefaults::defaultsChanged,
                                             [&changed](const QString &key) { changed << key; });
    defaults()->setBoolForKey(true, "A");
    // Removing a key that was never stored is still announced.
    defaults()->removeObjectForKey("B");
    // The store outlives this test, so the lambda holding a reference to the local list must not
    // stay connected.
    QObject::disconnect(connection);
    EXPECT_EQ(changed, QStringList({"A", "B"}));

    defaults()->registerDefaults({{"R", 1}});
    defaults()->setIntegerForKey(5, "S");
    defaults()->resetAll();
    EXPECT_FALSE(defaults()->objectForKey("R").isValid());
    EXPECT_FALSE(defaults()->objectForKey("S").isValid());
    // resetAll also clears the file, not only memory.
    EXPECT_FALSE(reread("S").isValid());
}

} // namespace

TEST(DefaultsFileReading, DeepNestingIsRefusedBeforeQtsReaderRecurses)
{
    // A test outside the fixture; the temporary folder and the side file it gets are deleted with
    // it.
    QTemporaryDir folder;
    const QString path = folder.filePath("deep.defaults");
    const auto writeFile = [&path](int depth) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x54574446) << quint32(1) << quint32(1) << QStringLiteral("Deep");
        for (int level = 0; level < depth; ++level)
            out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        // The innermost value, reached only when every level is read.
        out << QVariant(qint64(7));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile(3);
    // Three levels read as a valid value.
    EXPECT_TRUE(QSettings(path, UserDefaults::fileFormat()).value("Deep").isValid());

    writeFile(30000);
    // 30000 levels are refused before reading: the key reads as absent and the file is set aside.
    EXPECT_FALSE(QSettings(path, UserDefaults::fileFormat()).value("Deep").isValid());
    EXPECT_TRUE(QFileInfo::exists(path + ".damaged"));

    // Qt reserves room for a list's count before reading it, and reads on
    // after a string of an odd length: both are refused first.
    const auto refused = [](const QByteArray &value) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QStringLiteral("Key");
        bytes = QByteArray::fromHex("00000001") + bytes + value;
        return !DefaultsFileCheck::isSafeToRead(bytes);
    };
    EXPECT_TRUE(refused(QByteArray::fromHex("00000009" "00" "7fffffff")));
    EXPECT_TRUE(refused(QByteArray::fromHex("0000000a" "00" "00000003" "004100")));
    // Differs from the second value only in its length, and is accepted.
    EXPECT_FALSE(refused(QByteArray::fromHex("0000000a" "00" "00000002" "0041")));
}
