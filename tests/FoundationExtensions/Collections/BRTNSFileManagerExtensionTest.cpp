/*
 * Checks the user folder lookups against the environment and Qt's standard paths. It also checks
 * that `firstFoundFolder` takes the first candidate, expands a leading "~" to the home folder, and
 * gives an empty string when there are no candidates.
 */
#include "tabwright/FoundationExtensions/Collections/BRTNSFileManagerExtension.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace BRTNSFileManagerExtension;

TEST(BRTNSFileManagerExtension, FoldersOfTheUser)
{
    // The test run points XDG_DATA_HOME and XDG_CONFIG_HOME at a scratch folder.
    EXPECT_EQ(applicationSupportDirectory(), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(preferencesDirectory(), qEnvironmentVariable("XDG_CONFIG_HOME"));
    EXPECT_FALSE(documentsDirectory().isEmpty());
    // Joining the users folder with the home folder's name must give the home path, so home sits
    // directly inside the users folder.
    EXPECT_EQ(QDir(usersDirectory()).filePath(QDir(QDir::homePath()).dirName()), QDir::homePath());
    EXPECT_EQ(temporaryFolder(), QDir::tempPath());
}

TEST(BRTNSFileManagerExtension, FirstFoundFolder)
{
    struct Case { QStringList found; QString expected; };
    // Only a leading "~" is expanded; "/tmp/~x" is left unchanged.
    const Case cases[] = {
        {{}, ""},
        {{"/srv/data", "/usr/share"}, "/srv/data"},
        {{"~/Documents"}, QDir::homePath() + "/Documents"},
        {{"~"}, QDir::homePath()},
        {{"/tmp/~x"}, "/tmp/~x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstFoundFolder(c.found), c.expected) << qPrintable(c.found.join(','));
}

} // namespace
