/*
 * Checks the language and country locale types under a fixed en_US default. The lists are large
 * and sorted case-insensitively by display name, and names follow the current default QLocale.
 * Equality needs the same identifier and the same class, long names come back whole, and key
 * lookup answers only localeIdentifier and displayName.
 */
#include "tabwright/FoundationExtensions/Locales/BRTLocale.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// m_saved is built with the fixture, before SetUp runs, so it holds the previous default QLocale.
// TearDown restores it, so the en_US default pinned here for the English names below does not
// reach later tests.
class EnglishLocale : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

TEST_F(EnglishLocale, LanguageListIsSortedByDisplayName)
{
    const QList<BRTLanguageLocale> locales = BRTLanguageLocale::supportedLanguageLocales();
    EXPECT_GT(locales.size(), 100);
    const QList<BRTLanguageLocale> sorted = BRTLanguageLocale::supportedLanguageLocalesSortedByDisplayName();
    ASSERT_EQ(sorted.size(), locales.size());
    // Checking neighbours is enough: if every adjacent pair compares at zero or below, the whole
    // list is in order. The index is streamed so a failure shows where the order first breaks.
    for (qsizetype i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].caseInsensitiveDisplayNameCompare(sorted[i]), 0) << i;
    const auto german = std::find_if(locales.begin(), locales.end(),
                                     [](const BRTLanguageLocale &l) { return l.localeIdentifier() == "de_DE"; });
    ASSERT_NE(german, locales.end());
    // Display name and description give the same text, and UTF8String yields the raw identifier
    // bytes rather than a name.
    EXPECT_EQ(german->displayName(), "German (Germany)");
    EXPECT_EQ(german->description(), "German (Germany)");
    EXPECT_EQ(german->UTF8String(), QByteArray("de_DE"));
}

TEST_F(EnglishLocale, CountryListHasNamesAndSorts)
{
    const QList<BRTCountryLocale> countries = BRTCountryLocale::supportedCountryLocalesSortedByDisplayName();
    EXPECT_GT(countries.size(), 200);
    for (qsizetype i = 1; i < countries.size(); ++i)
        ASSERT_LE(countries[i - 1].caseInsensitiveDisplayNameCompare(countries[i]), 0) << i;
    EXPECT_EQ(BRTCountryLocale("CH").displayName(), "Switzerland");
    BRTCountryLocale country;
    // A default-constructed country takes its identifier afterwards, and description then resolves
    // through that identifier.
    country.setLocalIdentifier("JP");
    EXPECT_EQ(country.description(), "Japan");
}

TEST_F(EnglishLocale, EqualityByIdentifierAndClass)
{
    const BRTLanguageLocale language("de");
    EXPECT_TRUE(language.isEqual(QStringLiteral("de")));
    EXPECT_TRUE(language.isEqual(BRTLanguageLocale("de")));
    EXPECT_FALSE(language.isEqual(BRTLanguageLocale("fr")));
    // The text "de" in a country locale is still unequal to a language locale, so the class counts
    // as well as the identifier.
    EXPECT_FALSE(language.isEqual(BRTCountryLocale("de")));
    EXPECT_TRUE(BRTCountryLocale("DE").isEqual(BRTCountryLocale("DE")));
    EXPECT_FALSE(BRTCountryLocale("DE").isEqual(QStringLiteral("de")));

    // Names follow the current locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // TearDown restores the saved default, so switching to German here stays inside this test.
    EXPECT_EQ(BRTCountryLocale("CH").displayName(), "Schweiz");
}

// A name longer than a first guess at its room is read whole, not dropped.
TEST_F(EnglishLocale, LongDisplayNamesAreReadWhole)
{
    // A 300-character variant makes the display name far longer than a short first buffer. The
    // name must still keep the whole variant and its closing parenthesis.
    const QString variant(300, u'X');
    const QString name = BRTLanguageLocale("de_DE_" + variant).displayName();
    EXPECT_TRUE(name.startsWith("German (Germany, ")) << name.toStdString();
    EXPECT_TRUE(name.contains(variant)) << name.size();
    EXPECT_TRUE(name.endsWith(")"));
}

// Pick lists bind to the two keys; another key is refused, naming the class.
TEST_F(EnglishLocale, TheTwoKeysReadByKey)
{
    const BRTLanguageLocale language("de_DE");
    const BRTCountryLocale country("CH");
    EXPECT_EQ(language.valueForKey(u"localeIdentifier"), QVariant(QStringLiteral("de_DE")));
    EXPECT_EQ(language.valueForKey(u"displayName"), QVariant(QStringLiteral("German (Germany)")));
    EXPECT_EQ(country.valueForKey(u"localeIdentifier"), QVariant(QStringLiteral("CH")));
    EXPECT_EQ(country.valueForKey(u"displayName"), QVariant(QStringLiteral("Switzerland")));
    // Any third key raises ProgrammerError, and its reason starts with the class name. FAIL marks
    // the test if nothing is thrown.
    try {
        country.valueForKey(u"name");
        FAIL() << "an unknown key was answered";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "KVO/Undefined Key");
        EXPECT_EQ(error.reason(), "BRTCountryLocale KVO/Undefined Key: name");
    }
}

} // namespace
