/*
 * Checks the sound manager against a throwaway folder tree. SetUp creates empty files in a
 * system-style and a user-style sounds folder, and each test builds its own manager over an
 * explicit folder list. The tests cover how names are listed and looked up, how playing passes a
 * file to whichever player the RecordingLauncher in scope lists as installed, and how the sound
 * menu is built and drawn. Each RecordingLauncher collects the command lines started while it
 * lives.
 */
#include "tabwright/FoundationExtensions/Sounds/BRTSoundManager.h"
#include "CapturedMessages.h"
#include "RecordingLauncher.h"
#include "tabwright/platform/Tag.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tabwright;

namespace {

class BRTSoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(system()));
        ASSERT_TRUE(QDir().mkpath(user()));
        // notes.txt is the only file without a sound extension, so six of the seven files count.
        // blip.WAV shows that the extension match ignores case.
        for (const char *name : {"bell.oga", "blip.WAV", "glass.aiff", "notes.txt", "zap.snd", ".quiet.wav"})
            touch(system() + "/" + name);
        touch(user() + "/my sound.ogg");
    }
    // Both folders live inside the temporary directory, so the tests never read real system
    // sounds.
    QString system() const { return m_dir.path() + "/share/sounds/freedesktop/stereo"; }
    QString user() const { return m_dir.path() + "/home/sounds"; }
    static void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
};

TEST_F(BRTSoundManagerTest, ListsSoundFilesOfEachFolderInOrder)
{
    // The missing folder sits between the two real ones and contributes nothing, but it does not
    // stop the user folder after it from being read.
    BRTSoundManager manager({system(), m_dir.path() + "/missing", user()});
    ASSERT_EQ(manager.count(), 6);
    QStringList names;
    for (qint64 i = 0; i < manager.count(); ++i)
        names << manager.getSoundNameAtIndex(i);
    // Each folder's sounds by name, hidden ones included; the system's first.
    EXPECT_EQ(names, (QStringList{".quiet", "bell", "blip", "glass", "zap", "my sound"}));
    // Names drop the extension, but each data entry keeps the file name exactly as it is on disk,
    // upper-case extension included.
    EXPECT_EQ(manager.dataArray().at(2).soundFileName(), "blip.WAV");
    EXPECT_EQ(manager.indexOfSound("zap"), 4);
    EXPECT_EQ(manager.indexOfSound("unknown"), -1);
    // An index past the end gives a null string, not merely an empty one.
    EXPECT_TRUE(manager.getSoundNameAtIndex(9).isNull());
    EXPECT_TRUE(BRTSoundManagerData().soundName().isEmpty());

    const QStringList defaults = BRTSoundManager::defaultSoundFolders();
    ASSERT_FALSE(defaults.isEmpty());
    EXPECT_TRUE(defaults.first().endsWith("/sounds/freedesktop/stereo"));
    EXPECT_TRUE(defaults.last().endsWith("/sounds"));
    // The shared manager is the same instance on every call.
    EXPECT_EQ(BRTSoundManager::getSharedSoundManager(), BRTSoundManager::getSharedSoundManager());
}

TEST_F(BRTSoundManagerTest, PlayingHandsTheFileToTheFirstInstalledPlayer)
{
    BRTSoundManager manager({system(), user()});
    {
        RecordingLauncher launcher({"pw-play", "paplay"});
        // A name containing a space must arrive as a single argument holding the full path.
        manager.playSoundWithName("my sound");
        manager.playSoundWithName("unknown");  // nothing plays
        manager.playSoundAtIndex(-1);
        manager.playSoundAtIndex(99);
        // Unknown names and out-of-range indexes start nothing, so only one launch is recorded.
        // pw-play wins over paplay when both are listed, and it is called by its /usr/bin path.
        ASSERT_EQ(launcher.started.size(), 1);
        EXPECT_EQ(launcher.started.first(), (QStringList{"/usr/bin/pw-play", user() + "/my sound.ogg"}));
        EXPECT_EQ(manager.sound(), user() + "/my sound.ogg");
    }
    {
        RecordingLauncher launcher({"paplay"});
        manager.playSoundAtIndex(0);
        ASSERT_EQ(launcher.started.size(), 1);
        EXPECT_EQ(launcher.started.first(), (QStringList{"/usr/bin/paplay", system() + "/.quiet.wav"}));
    }
    {
        // With no player installed, one message is logged, nothing starts and the current sound is
        // cleared.
        RecordingLauncher launcher({});
        CapturedMessages messages;
        manager.playSoundAtIndex(0);
        EXPECT_TRUE(launcher.started.isEmpty());
        EXPECT_EQ(messages.lines().size(), 1);
        EXPECT_TRUE(messages.contains("neither pw-play nor paplay"));
        EXPECT_TRUE(manager.sound().isEmpty());
    }
}

TEST_F(BRTSoundManagerTest, SoundMenu)
{
    BRTSoundManager manager({system(), user()});
    std::unique_ptr<QMenu> menu(manager.getSoundMenu());
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 6);
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->text(), manager.getSoundNameAtIndex(i));
        // Each action is tagged with its row index, and its text is the sound name at that row.
        EXPECT_EQ(Tag::tag(items[i], -1), i);
    }
    menu->adjustSize();
    const QPixmap picture = menu->grab();
    ASSERT_TRUE(TestSupport::saveScreenshot(picture, QStringLiteral("sound-menu.png")));
    const QImage image = picture.toImage();
    for (QAction *item : items) {
        const QRect row = menu->actionGeometry(item);
        // The background is sampled two pixels inside each row's right edge. More than two
        // differing pixels along the row's middle line means the row drew something besides
        // background.
        const QColor background = image.pixelColor(row.right() - 2, row.center().y());
        int differing = 0;
        for (int x = row.left(); x < row.right(); ++x)
            differing += image.pixelColor(x, row.center().y()) != background;
        EXPECT_GT(differing, 2) << item->text().toStdString();
    }
}

} // namespace
