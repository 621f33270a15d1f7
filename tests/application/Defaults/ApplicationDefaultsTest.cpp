/*
 * Checks the preference defaults kept in the shared user defaults store: which keys each
 * registration routine adds and their starting values, that a stored value overrides a registered
 * one until it is removed, and how the default table font is saved and rebuilt. Every test starts
 * and ends with resetAll on the standard store, so no test sees registrations or stored values
 * left by another. Tests that register nothing see each key as absent or false. The font tests
 * walk the installed font database and tell faces apart by their "name" table, weight and slant.
 */
#include "tabwright/application/Defaults/ApplicationDefaults.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {
// Every test goes through the one process-wide standard store, so it is this store the fixture
// clears.
UserDefaults *defaults()
{
    return UserDefaults::standardUserDefaults();
}

class ApplicationDefaults : public ::testing::Test
{
protected:
    // Clearing both before and after means a test never depends on which other tests gtest ran
    // first or what they stored.
    void SetUp() override { defaults()->resetAll(); }
    void TearDown() override { defaults()->resetAll(); }
};
} // namespace

TEST_F(ApplicationDefaults, KeysReadAsAbsentUntilRegistered)
{
    // No registration has run, so the read is an invalid QVariant and the bool keys read false,
    // including one that the rules manager registers as true.
    EXPECT_FALSE(defaults()->objectForKey(TBWDefaultSeparatorKey).isValid());
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultOpenEmptyDocumentKey));
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultDrawCellBackgroundColorKey));
}

TEST_F(ApplicationDefaults, ApplicationControllerRegistersItsTwelveKeys)
{
    registerApplicationDefaults();
    const QVariantMap registered = defaults()->registeredDefaults();
    // Twelve is exact: separator, line ending and encoding, the seven switches and the two search
    // strings listed below add up to 3 + 7 + 2.
    EXPECT_EQ(registered.size(), 12);

    // With nothing stored the open assistant proposes comma, CR LF and every
    // switch off.
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultSeparatorKey), BRTCSVSeparatorComma);
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultLineEndingKey), BRTCSVLineEndCRLF);
    EXPECT_EQ(defaults()->unsignedIntegerForKey(TBWDefaultEcodingKey), StringEncodings::UTF8);
    for (const QString &key : {TBWDefaultFirstRowIsHeaderKey, TBWDefaultTrimSpacesKey, TBWDefaultForceQuotesKey,
                               TBWDefaultIgnorCaseKey, TBWDefaultUseRegexKey, TBWDefaultRowDeleteAlertSuppress,
                               TBWDefaultColumnDeleteAlertSuppress}) {
        // ASSERT stops at a missing key, because boolForKey of an unregistered key also reads
        // false and the next check would pass on its own.
        ASSERT_TRUE(registered.contains(key)) << key.toStdString();
        EXPECT_FALSE(defaults()->boolForKey(key)) << key.toStdString();
    }
    for (const QString &key : {TBWDefaultSearchStringKey, TBWDefaultReplaceStringKey}) {
        ASSERT_TRUE(registered.contains(key)) << key.toStdString();
        EXPECT_EQ(defaults()->stringForKey(key), QString()) << key.toStdString();
    }

    // Never registered: reads NO until the confirmation is silenced.
    EXPECT_FALSE(registered.contains(TBWDefaultRuleDeleteAlertSuppress));
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultRuleDeleteAlertSuppress));
}

TEST_F(ApplicationDefaults, StoredKeysKeepTheirHistoricSpelling)
{
    // These are the names under which existing preferences are stored.
    EXPECT_EQ(TBWDefaultEcodingKey, QStringLiteral("TBWDefaultEcodingKey"));
    EXPECT_EQ(TBWDefaultIgnorCaseKey, QStringLiteral("TBWDefaultIgnorCaseKey"));
    EXPECT_EQ(TBWDefaultCellColorRules, QStringLiteral("TBWDefaultCellColorRules"));
    EXPECT_EQ(TBWDefaultRowDeleteAlertSuppress, QStringLiteral("TBWDefaultRowDeleteAlertSuppress"));
}

TEST_F(ApplicationDefaults, GeneralPaneRegistersItsSixKeys)
{
    registerGeneralPreferenceDefaults();
    // After the reset only the general pane's keys exist: open empty, open last edited, auto-save
    // time, highlight sheets, font name and font size.
    EXPECT_EQ(defaults()->registeredDefaults().size(), 6);
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultOpenEmptyDocumentKey));
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultOpenLastEditedDocumentKey));
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultAutoSaveTimeKey), 0);
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultHighlightSheetsKey));

    // The expected values come from QFontInfo, which reports the family and size the system
    // actually resolves rather than the ones requested.
    const QFontInfo systemFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    EXPECT_EQ(defaults()->stringForKey(TBWDefaultFontNameKey), systemFont.family());
    EXPECT_DOUBLE_EQ(defaults()->doubleForKey(TBWDefaultFontSizeAsFloatKey), systemFont.pointSizeF());
    // The equality alone would also hold if both sides were zero or negative, so this checks that
    // a usable size was registered.
    EXPECT_GT(defaults()->doubleForKey(TBWDefaultFontSizeAsFloatKey), 0.0);
}

TEST_F(ApplicationDefaults, RulesManagerRegistersColouringOn)
{
    // The colouring keys are registered as a side effect of initialize();
    // registerApplicationDefaults is not called here.
    CSVRulesManager::initialize();
    const QVariantMap registered = defaults()->registeredDefaults();
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultDrawCellBackgroundColorKey));
    for (const QString &key : {TBWDefaultCellColorRules, TBWDefaultEmptyColorKey, TBWDefaultOtherColorKey})
        EXPECT_FALSE(defaults()->dataForKey(key).isEmpty()) << key.toStdString();
    // initialize() leaves the numerical colour key unregistered, so only its stored value can ever
    // be read.
    EXPECT_FALSE(registered.contains(TBWDefaultNumericalColorKey));
}

TEST_F(ApplicationDefaults, AStoredValueWinsUntilItIsRemoved)
{
    registerApplicationDefaults();
    // The value comes first and the key second.
    defaults()->setIntegerForKey(BRTCSVSeparatorTab, TBWDefaultSeparatorKey);
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultSeparatorKey), BRTCSVSeparatorTab);
    defaults()->removeObjectForKey(TBWDefaultSeparatorKey);
    // Once the stored value is removed, the read falls back to the registered comma, not to zero.
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultSeparatorKey), BRTCSVSeparatorComma);
}

namespace {
// Two fonts draw with the same face: the same font file, weight and slant.
bool sameFace(const QFont &a, const QFont &b)
{
    // QFontInfo reports the weight and slant actually matched, which can differ from what the
    // QFont asked for.
    const QFontInfo infoA(a);
    const QFontInfo infoB(b);
    // Equal "name" tables mean both fonts resolved to the same font file, even when a family name
    // is shared by several files.
    return QRawFont::fromFont(a).fontTable("name") == QRawFont::fromFont(b).fontTable("name")
           && infoA.weight() == infoB.weight() && infoA.italic() == infoB.italic();
}
} // namespace

// Every installed face, stored as the default table font and read back,
// draws with the same face at the same size.
TEST_F(ApplicationDefaults, TheTableFontComesBackWithItsFace)
{
    registerApplicationDefaults();
    QStringList lost;
    int faces = 0;
    for (const QString &family : QFontDatabase::families()) {
        for (const QString &style : QFontDatabase::styles(family)) {
            ++faces;
            // The face is asked for at 12 pt and then set to 12.5, so the round trip also has to
            // keep a fractional size.
            QFont font = QFontDatabase::font(family, style, 12);
            font.setPointSizeF(12.5);
            setDefaultTableFont(font);
            const QFont back = defaultTableFont();
            // Lost faces are collected rather than failing one by one, so a single failure message
            // lists every face together with the name that was stored for it.
            if (!sameFace(back, font) || back.pointSizeF() != 12.5)
                lost.append(family + QLatin1Char('/') + style + QStringLiteral(" stored as \"")
                            + defaults()->stringForKey(TBWDefaultFontNameKey) + QLatin1Char('"'));
        }
    }
    // Without this an empty font database would let the test pass without checking anything.
    EXPECT_GT(faces, 0);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << faces << " faces lost: "
                                << lost.join(QStringLiteral("; ")).toStdString();
}

// A stored name without a usable size keeps that font, at the system font's
// size; only a font that is gone gives way to the application's.
TEST_F(ApplicationDefaults, ATableFontWithoutASizeTakesTheSystemSize)
{
    QString family;
    for (const QString &candidate : QFontDatabase::families()) {
        // Any family other than the application font will do: a fallback to the application font
        // then shows up as a family mismatch.
        if (candidate != QApplication::font().family()) {
            family = candidate;
            break;
        }
    }
    ASSERT_FALSE(family.isEmpty()) << "a second font family to tell apart";
    // The expected fallback size is the resolved size of the general system font.
    const double systemSize = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).pointSizeF();
    const struct
    {
        double stored;
        double expected;
    } cases[] = {{0, systemSize}, {-4, systemSize}, {qQNaN(), systemSize}, {14, 14}};
    for (const auto &c : cases) {
        // Both keys are written directly and no defaults are registered, so defaultTableFont reads
        // only what is set here.
        defaults()->setObjectForKey(family, TBWDefaultFontNameKey);
        defaults()->setDoubleForKey(c.stored, TBWDefaultFontSizeAsFloatKey);
        const QFont font = defaultTableFont();
        EXPECT_EQ(font.family(), family) << c.stored;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.expected) << c.stored;
    }
}
