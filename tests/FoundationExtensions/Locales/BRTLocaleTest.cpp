#include "BRTLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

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
    for (qsizetype i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].caseInsensitiveDisplayNameCompare(sorted[i]), 0) << i;
    const auto german = std::find_if(locales.begin(), locales.end(),
                                     [](const BRTLanguageLocale &l) { return l.localeIdentifier() == "de_DE"; });
    ASSERT_NE(german, locales.end());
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
    country.setLocalIdentifier("JP");
    EXPECT_EQ(country.description(), "Japan");
}

TEST_F(EnglishLocale, EqualityByIdentifierAndClass)
{
    const BRTLanguageLocale language("de");
    EXPECT_TRUE(language.isEqual(QStringLiteral("de")));
    EXPECT_TRUE(language.isEqual(BRTLanguageLocale("de")));
    EXPECT_FALSE(language.isEqual(BRTLanguageLocale("fr")));
    EXPECT_FALSE(language.isEqual(BRTCountryLocale("de")));
    EXPECT_TRUE(BRTCountryLocale("DE").isEqual(BRTCountryLocale("DE")));
    EXPECT_FALSE(BRTCountryLocale("DE").isEqual(QStringLiteral("de")));

    // Names follow the current locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(BRTCountryLocale("CH").displayName(), "Schweiz");
}

} // namespace
