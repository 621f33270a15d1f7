/*
 * Tests the alert-suppression helpers, which keep one show flag per alert identifier in a single
 * map stored under one user-defaults key. Each test clears that key before and after it runs.
 */
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"

#include "tabwright/platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

using namespace BRTAppKitSuppressAlertsAndWarnings;

class SuppressedAlertsTest : public ::testing::Test
{
protected:
    // The standard defaults are shared by the whole process, so a map left by another test or an
    // earlier run would break the "no map" case. Clearing in both SetUp and TearDown prevents
    // that.
    void SetUp() override { defaults.removeObjectForKey(SuppressedAlertsDefaultsKey); }
    void TearDown() override { defaults.removeObjectForKey(SuppressedAlertsDefaultsKey); }
    UserDefaults &defaults = *UserDefaults::standardUserDefaults();
};

TEST_F(SuppressedAlertsTest, MissingMapOrEntryMeansShow)
{
    EXPECT_TRUE(shouldShowAlertWithIdentifier(defaults, "RowDelete"));
    // Only an explicit false entry hides an alert. An identifier missing from the map, or a
    // missing map, counts as shown.
    defaults.setObjectForKey(QVariantMap{{"Other", false}}, SuppressedAlertsDefaultsKey);
    EXPECT_TRUE(shouldShowAlertWithIdentifier(defaults, "RowDelete"));
    EXPECT_FALSE(shouldShowAlertWithIdentifier(defaults, "Other"));
}

TEST_F(SuppressedAlertsTest, ShowStatesAreKeptPerIdentifierInOneMap)
{
    setShowStateForAlertWithIdentifier(defaults, false, "RowDelete");
    setShowStateForAlertWithIdentifier(defaults, false, "ColumnDelete");
    setShowStateForAlertWithIdentifier(defaults, true, "ColumnDelete");

    EXPECT_FALSE(shouldShowAlertWithIdentifier(defaults, "RowDelete"));
    EXPECT_TRUE(shouldShowAlertWithIdentifier(defaults, "ColumnDelete"));
    // Reading the map back by its literal key checks the stored layout: one map with a bool per
    // identifier, where a later true replaces the earlier false instead of removing the entry.
    const QVariantMap stored = defaults.dictionaryForKey("PVNAppKitSuppressedAlertsIdentifierDictionary");
    EXPECT_EQ(stored, (QVariantMap{{"RowDelete", false}, {"ColumnDelete", true}}));
}

TEST_F(SuppressedAlertsTest, ResetShowsEveryAlertAgain)
{
    setShowStateForAlertWithIdentifier(defaults, false, "RowDelete");
    setShowStateForAlertWithIdentifier(defaults, false, "RuleDelete");
    resetAlertsAndWarnings(defaults);
    EXPECT_TRUE(shouldShowAlertWithIdentifier(defaults, "RowDelete"));
    EXPECT_TRUE(shouldShowAlertWithIdentifier(defaults, "RuleDelete"));
    EXPECT_TRUE(defaults.objectForKey(SuppressedAlertsDefaultsKey).isValid()); // an empty map, stored
}

} // namespace
