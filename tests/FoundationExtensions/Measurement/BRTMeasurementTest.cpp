/*
 * Exercises the measurement layer. Unit conversions go through points in single precision, and
 * unit names and suffixes are parsed from text. Formatters store values in points and show them in
 * a chosen unit, and a center keeps one unit per application context in user defaults and posts a
 * notification on change. A number container carries info text, and a plain number formatter
 * treats signs in its patterns as literal text. Patterns are compiled for the default QLocale when
 * they are set, so formatter tests wrap their work in a LocaleScope.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTApplicationMeasurementCenter.h"
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementNumberFormatter.h"
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"
#include "tabwright/FoundationExtensions/Measurement/BRTNumberContainer.h"
#include "tabwright/FoundationExtensions/Measurement/BRTNumberValueFormatter.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/UserDefaults.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Formats are compiled for the locale current when a pattern is set.
class LocaleScope
{
public:
    // Saves the default on entry and restores it in the destructor, so even a failed assertion
    // leaves the default as it was. Declared first, it is destroyed after the formatters that use
    // it.
    explicit LocaleScope(const QString &name) : m_saved(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST(BRTMeasurementUnits, ConversionsGoThroughPointsInSinglePrecision)
{
    struct Case { BRTMeasurementUnitType from, to; double value, expected; };
    const Case cases[] = {
        {BRTInchUnit, BRTPointUnit, 1, 72},
        {BRTPointUnit, BRTCentimeterUnit, 72, double(2.54f)},
        {BRTCentimeterUnit, BRTMillimeterUnit, 1, 10},
        {BRTPointUnit, 5, 10, 0},          // unknown to-unit
        {7, BRTPointUnit, 10, 10},         // unknown from-unit is points
        {BRTMeterUnit, BRTCentimeterUnit, 1, 100},
        {BRTMillimeterUnit, BRTPointUnit, 210, double(float(210 / (25.4 / 72)))},
        {BRTInchUnit, BRTMillimeterUnit, 0, 0},
    };
    // Exact equality is meant here, because each expected value carries the same float rounding
    // the conversion applies.
    for (const Case &c : cases)
        EXPECT_EQ(BRTConvertUnitValue(c.from, c.to, c.value), c.expected) << c.from << "->" << c.to;

    // Rect, size and point helpers scale each coordinate by the same factor. An origin of 1 inch
    // and a height of 0.5 become 72 and 36 points, and negative coordinates keep their sign.
    EXPECT_EQ(BRTConvertUnitRect(BRTInchUnit, BRTPointUnit, QRectF(1, 2, 3, 0.5)), QRectF(72, 144, 216, 36));
    EXPECT_EQ(BRTConvertUnitSize(BRTPointUnit, BRTInchUnit, QSizeF(144, 36)), QSizeF(2, 0.5));
    EXPECT_EQ(BRTConvertUnitPoint(BRTInchUnit, BRTPointUnit, QPointF(-1, 1)), QPointF(-72, 72));
}

TEST(BRTMeasurementUnits, NamesKeysAndSuffixes)
{
    EXPECT_EQ(BRTMeasurementUnitDisplayName(BRTPointUnit), "Points");
    EXPECT_EQ(BRTMeasurementUnitDisplayName(BRTInchUnit), "Inches");
    // Unknown unit codes give a null string, not an empty one, for names, short names and keys
    // alike.
    EXPECT_TRUE(BRTMeasurementUnitDisplayName(5).isNull());
    EXPECT_EQ(BRTUnitShortName(BRTCentimeterUnit), "cm");
    EXPECT_TRUE(BRTUnitShortName(-1).isNull());
    EXPECT_EQ(BRTUnitTypeKey(BRTMillimeterUnit), "BRTUnitMillimeterType");
    EXPECT_TRUE(BRTUnitTypeKey(5).isNull());

    // Suffix parsing accepts a comma decimal, surrounding whitespace and a trailing dot after pt.
    // It rejects a bare number, a longer suffix such as cms, and empty text.
    struct Case { const char *text; bool found; BRTMeasurementUnitType unit; };
    const Case cases[] = {
        {"2 cm", true, BRTCentimeterUnit}, {"2,5mm", true, BRTMillimeterUnit}, {" 12.0 in\n", true, BRTInchUnit},
        {"3 m", true, BRTMeterUnit},       {"1 pt.", true, BRTPointUnit},     {"12", false, -1},
        {"2 cms", false, -1},              {"", false, -1},
    };
    for (const Case &c : cases) {
        // Seeded with -1 so each failed lookup can be seen to leave the out unit untouched.
        BRTMeasurementUnitType unit = -1;
        EXPECT_EQ(BRTUnitTypeForSuffix(QString::fromUtf8(c.text), &unit), c.found) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST(BRTMeasurementNumberFormatter, ShowsPointsInTheChosenUnit)
{
    LocaleScope locale(QStringLiteral("en_US"));
    BRTMeasurementNumberFormatter formatter;
    // The defaults are inches with four decimals, and the pattern quotes the unit suffix as a
    // literal. 36 points is half an inch, so it shows as 0.5000 in.
    EXPECT_EQ(formatter.showType(), BRTInchUnit);
    EXPECT_EQ(formatter.numberOfDigitsAfterPoint(), 4u);
    EXPECT_EQ(formatter.format(), "#0.0000' in'");
    EXPECT_EQ(formatter.stringForObjectValue(36.0), "0.5000 in");

    formatter.setShowType(BRTCentimeterUnit);
    formatter.setNumberOfDigitsAfterPoint(2);
    // 72 points is 1 inch, which is 2.54 cm. A numeric string is read as a number too, and an
    // invalid QVariant shows as empty text.
    EXPECT_EQ(formatter.stringForObjectValue(72.0), "2.54 cm");
    EXPECT_EQ(formatter.stringForObjectValue(QStringLiteral("72")), "2.54 cm");
    EXPECT_EQ(formatter.stringForObjectValue(0), "0.00 cm");
    EXPECT_EQ(formatter.stringForObjectValue(QVariant()), "");
    // No attributed form is produced; the result is an invalid QVariant.
    EXPECT_FALSE(formatter.attributedStringForObjectValueWithDefaultAttributes(72.0).isValid());

    formatter.setNumberOfDigitsAfterPoint(0);
    // Zero digits drops the decimal point from the pattern, and 2.54 cm then rounds to 3.
    EXPECT_EQ(formatter.format(), "#0' cm'");
    EXPECT_EQ(formatter.stringForObjectValue(72.0), "3 cm");
}

TEST(BRTMeasurementNumberFormatter, DigitsAndSeparatorsFollowTheLocale)
{
    LocaleScope locale(QStringLiteral("de_DE"));
    BRTMeasurementNumberFormatter formatter;
    formatter.setShowType(BRTCentimeterUnit);
    formatter.setNumberOfDigitsAfterPoint(2);
    // The German locale uses a decimal comma both when showing and when reading.
    EXPECT_EQ(formatter.stringForObjectValue(72.0), "2,54 cm");
    QVariant value;
    ASSERT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, "2,54 cm", nullptr));
    // Reading converts back to points, and the expected value is narrowed to float to match.
    EXPECT_EQ(value.toDouble(), double(float(BRTConvertUnitValue(BRTCentimeterUnit, BRTPointUnit, 2.54))));
    ASSERT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, "1,5in", nullptr));
    // A unit typed by the user overrides the field's unit: 1.5 in in a centimetre field is read as
    // 1.5 × 72 = 108 points.
    EXPECT_EQ(value.toDouble(), 108.0);
}

TEST(BRTMeasurementNumberFormatter, ReadingAlwaysSucceedsAndHonoursATypedUnit)
{
    LocaleScope locale(QStringLiteral("en_US"));
    BRTMeasurementNumberFormatter formatter;  // shows inches
    struct Case { const char *text; double points; };
    const Case cases[] = {
        {"1.0000 in", 72},                                                          // its own format
        {"2", 144},                                                                 // bare number: the field's unit
        {"2 cm", BRTConvertUnitValue(BRTCentimeterUnit, BRTPointUnit, 2)},          // another unit's suffix
        {"25mm", BRTConvertUnitValue(BRTMillimeterUnit, BRTPointUnit, 25)},
        {"12 pt", 12},
        {"a1b2", 12 * 72.0},                                                        // letters dropped
        {"garbage", 0},
    };
    // Every string is accepted. A bare number takes the field's unit, a known suffix picks its own
    // unit, and letters are dropped, so "a1b2" reads as 12 inches, 864 points. Text with no digits
    // yields 0.
    for (const Case &c : cases) {
        QVariant value;
        EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QString::fromUtf8(c.text), nullptr));
        EXPECT_DOUBLE_EQ(value.toDouble(), c.points) << c.text;
    }
    QVariant value = 5.0;
    // Empty input still succeeds but sets the out value to invalid, replacing the 5.0 put there
    // first.
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QString(), nullptr));
    EXPECT_FALSE(value.isValid());
}

class BRTApplicationMeasurementCenterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Removes the stored choice for contexts 0 to 3, so the registered defaults apply again in
        // the next test.
        for (GDNAppUnitType context = 0; context <= 3; ++context)
            UserDefaults::standardUserDefaults()->removeObjectForKey(
                BRTApplicationMeasurementCenter::keyForGDNAppUnitType(context));
    }
};

TEST_F(BRTApplicationMeasurementCenterTest, RegisteredUnitsPerContext)
{
    BRTApplicationMeasurementCenter *center = BRTApplicationMeasurementCenter::informationCenter();
    // informationCenter returns the same instance on each call.
    EXPECT_EQ(center, BRTApplicationMeasurementCenter::informationCenter());
    EXPECT_TRUE(center->hasSharedInstances());
    EXPECT_EQ(center->measurementUnitTypeForGDNAppUnitType(GDNAppPageUnit), BRTCentimeterUnit);
    EXPECT_EQ(center->measurementUnitTypeForGDNAppUnitType(GDNAppFontUnit), BRTPointUnit);
    EXPECT_EQ(center->measurementUnitTypeForGDNAppUnitType(GDNAppLineUnit), BRTMillimeterUnit);
    EXPECT_EQ(center->measurementUnitTypeForGDNAppUnitType(GDNAppTextRulerUnit), BRTMillimeterUnit);
    // A context outside the registered ones falls back to points.
    EXPECT_EQ(center->measurementUnitTypeForGDNAppUnitType(9), BRTPointUnit);
    // The page context's registered default is held in user defaults as a raw integer under its
    // key.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->registeredDefaults().value("BRTICPageUnitMeasurementType"), 2);
}

TEST_F(BRTApplicationMeasurementCenterTest, ChangesAreStoredAndAnnouncedWithTheContext)
{
    BRTApplicationMeasurementCenter *center = BRTApplicationMeasurementCenter::informationCenter();
    QList<QVariant> posted;
    // The observer collects each posted notification's object, which carries the context that
    // changed.
    const auto token = NotificationCenter::defaultCenter()->addObserver(
        nullptr, BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification, nullptr,
        [&](const Notification &n) { posted << n.objectValue; });

    LocaleScope locale(QStringLiteral("en_US"));
    BRTAppMeasurementNumberFormatter lineFormatter;
    // An app formatter takes its shown unit from the center's entry for its context, and a new
    // formatter starts in the page context.
    lineFormatter.setAppUnitType(GDNAppLineUnit);
    lineFormatter.setNumberOfDigitsAfterPoint(1);
    EXPECT_EQ(lineFormatter.showType(), BRTMillimeterUnit);
    BRTAppMeasurementNumberFormatter pageFormatter;
    EXPECT_EQ(pageFormatter.appUnitType(), GDNAppPageUnit);
    EXPECT_EQ(pageFormatter.showType(), BRTCentimeterUnit);

    // Setting the line context stores the unit under that context's key. Only formatters bound to
    // that context change their shown unit at once.
    center->setMeasurementUnitTypeForGDNAppUnitType(BRTInchUnit, GDNAppLineUnit);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey("BRTICLineUnitMeasurementType"), BRTInchUnit);
    EXPECT_EQ(lineFormatter.showType(), BRTInchUnit);
    EXPECT_EQ(lineFormatter.stringForObjectValue(36.0), "0.5 in");
    EXPECT_EQ(pageFormatter.showType(), BRTCentimeterUnit);  // another context

    center->setMeasurementUnitTypeForGDNAppUnitType(BRTInchUnit, 9);  // stores nothing, still posts
    EXPECT_EQ(pageFormatter.showType(), BRTCentimeterUnit);
    EXPECT_EQ(lineFormatter.showType(), BRTInchUnit);
    NotificationCenter::defaultCenter()->removeObserver(token);
    // One notification arrives per set call, in call order, each carrying its context as the
    // object.
    EXPECT_EQ(posted, (QList<QVariant>{GDNAppLineUnit, 9}));
    // No stored value for contexts 0 to 3 equals 9 after the out-of-range call.
    for (GDNAppUnitType context = 0; context <= 3; ++context)
        EXPECT_NE(UserDefaults::standardUserDefaults()->integerForKey(
                      BRTApplicationMeasurementCenter::keyForGDNAppUnitType(context)), 9);

    // A number container shows its info text after the number.
    const auto container = BRTNumberContainer::numberContainerWithNumberAndInfoString(72, "(default)");
    // 72 points in inches with one decimal is 1.0 in, followed by a space and the info text.
    EXPECT_EQ(lineFormatter.stringForObjectValue(QVariant::fromValue(container)), "1.0 in (default)");
    const auto bare = BRTNumberContainer::numberContainerWithNumberAndInfoString(72, QString());
    // A null info string adds nothing, not even the space.
    EXPECT_EQ(lineFormatter.stringForObjectValue(QVariant::fromValue(bare)), "1.0 in");
    // An empty info text is still one: the space goes in.
    const auto empty = BRTNumberContainer::numberContainerWithNumberAndInfoString(72, QString(QLatin1String("")));
    EXPECT_EQ(lineFormatter.stringForObjectValue(QVariant::fromValue(empty)), "1.0 in ");
}

TEST(BRTNumberContainer, ComparesByNumberAndArchives)
{
    // Equality and ordering look only at the number. Containers with different info text are
    // equal, a plain number is compared with the contained one, and a string never matches.
    const auto a = BRTNumberContainer::numberContainerWithNumberAndInfoString(2, "two");
    const auto b = BRTNumberContainer::numberContainerWithNumberAndInfoString(2, "other");
    EXPECT_TRUE(a.isEqual(2.0));
    EXPECT_TRUE(a.isEqual(QVariant::fromValue(b)));
    EXPECT_FALSE(a.isEqual(3));
    EXPECT_FALSE(a.isEqual(QStringLiteral("2")));
    EXPECT_EQ(a.compare(3), -1);
    // A default container holds 0 with a null info string, so a container holding 2 compares
    // greater.
    EXPECT_EQ(a.compare(QVariant::fromValue(BRTNumberContainer())), 1);
    EXPECT_EQ(BRTNumberContainer().numberObject(), 0.0);
    EXPECT_TRUE(BRTNumberContainer().infoString().isNull());

    QCborMap coder;
    // Archiving writes the number under numberObject, and decoding restores both the number and
    // the info text.
    a.encodeWithCoder(coder);
    EXPECT_EQ(coder.value(QStringLiteral("numberObject")).toDouble(), 2.0);
    const BRTNumberContainer decoded = BRTNumberContainer::initWithCoder(coder);
    EXPECT_EQ(decoded.numberObject(), 2.0);
    EXPECT_EQ(decoded.infoString(), "two");
}

TEST(BRTNumberValueFormatter, PatternsKeepTheSignLiteral)
{
    LocaleScope locale(QStringLiteral("en_US"));
    BRTNumberValueFormatter formatter;
    // A new formatter starts at type 1 with two decimals.
    EXPECT_EQ(formatter.showNumberType(), 1);
    EXPECT_EQ(formatter.numberOfDigitsAfterPoint(), 2u);
    // Each case sets the type and digits, then checks the pattern, the shown text, and that the
    // shown text reads back. Type 0 has no suffix, 1 a percent sign, 2 a degree sign, 3 and 7 a
    // dpi suffix. The percent sign is quoted, so 0.5 shows as 0.50%, not 50%.
    struct Case { qint32 type; quint32 digits; const char *pattern; double value; const char *shown; };
    const Case cases[] = {
        {1, 2, "#0.00'%'", 0.5, "0.50%"},  // a sign, never a scaling
        {1, 0, "#0'%'", 50, "50%"},
        {0, 1, "#0.0", 3.25, "3.2"},
        {2, 0, "#0'\u00B0'", 90, "90\u00B0"},
        {3, 0, "#0' dpi'", 300, "300 dpi"},
        {7, 1, "#0.0' dpi'", 72, "72.0 dpi"},
    };
    for (const Case &c : cases) {
        formatter.setShowNumberType(c.type);
        formatter.setNumberOfDigitsAfterPoint(c.digits);
        EXPECT_EQ(formatter.format(), QString::fromUtf8(c.pattern));
        EXPECT_EQ(formatter.stringForObjectValue(c.value), QString::fromUtf8(c.shown));
        QVariant read;
        EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&read, QString::fromUtf8(c.shown), nullptr));
    }

    formatter.setShowNumberType(1);
    formatter.setNumberOfDigitsAfterPoint(1);
    // With limits of 0 to 100, 12.5% reads as 12.5, but 120.0% fails, and so does text with no
    // number. The measurement formatter above accepts every string.
    formatter.setMinimum(0);
    formatter.setMaximum(100);
    QVariant read;
    ASSERT_TRUE(formatter.getObjectValueForStringErrorDescription(&read, "12.5%", nullptr));
    EXPECT_EQ(read.toDouble(), 12.5);
    EXPECT_FALSE(formatter.getObjectValueForStringErrorDescription(&read, "120.0%", nullptr));
    EXPECT_FALSE(formatter.getObjectValueForStringErrorDescription(&read, "abc", nullptr));

    // The fraction-to-percentage transformer does the scaling a caller wants.
    BRT0_1to0_100ValueTransformer transformer;
    // Scaling is left to the transformer: 0.5 becomes 50, shown as 50.0% with one decimal, and 50
    // turns back into 0.5.
    EXPECT_EQ(formatter.stringForObjectValue(transformer.transformedValue(0.5)), "50.0%");
    EXPECT_FLOAT_EQ(transformer.reverseTransformedValue(50).toFloat(), 0.5f);
    EXPECT_TRUE(BRT0_1to0_100ValueTransformer::allowsReverseTransformation());

    QCborMap coder;
    // Type, digits and maximum survive archiving, and the decoded formatter rebuilds its pattern
    // from them.
    formatter.encodeWithCoder(coder);
    BRTNumberValueFormatter decoded;
    decoded.initWithCoder(coder);
    EXPECT_EQ(decoded.showNumberType(), 1);
    EXPECT_EQ(decoded.numberOfDigitsAfterPoint(), 1u);
    EXPECT_EQ(decoded.format(), "#0.0'%'");
    EXPECT_EQ(decoded.maximum(), 100.0);
}

} // namespace
