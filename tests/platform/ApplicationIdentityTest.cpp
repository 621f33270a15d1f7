/*
 * Checks the application's identity as the desktop sees it: the fixed desktop id, an icon that
 * holds every listed size as a real picture with a blue header row and transparent corners, the
 * scalable picture among the resources, and that apply() puts the desktop file name and window
 * icon on the application.
 */
#include "tabwright/platform/ApplicationIdentity.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace tabwright;

TEST(ApplicationIdentityTest, NamesTheDesktopEntryAndGivesEveryIconSize)
{
    EXPECT_EQ(ApplicationIdentity::DesktopId, "org.tabwright.Tabwright");
    const QIcon icon = ApplicationIdentity::applicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // A real picture of that size: the table's blue header row at the top.
        const QImage picture = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size)) << size;
        // Half the width across and a fifth of the height down falls inside the header row at
        // every size, from 8,3 at 16 pixels to 128,51 at 256.
        const QColor header = picture.pixelColor(size / 2, size / 5);
        EXPECT_GT(header.blue(), header.red() + 60) << size;
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << size << ": the corners stay transparent";
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/hicolor/scalable/apps/org.tabwright.Tabwright.svg")));

    // apply() changes application-wide state, so the old name is kept here and both it and the
    // icon are set back at the end, leaving other tests in this process unaffected.
    const QString desktopFileName = QGuiApplication::desktopFileName();
    ApplicationIdentity::apply();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.tabwright.Tabwright");
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    QGuiApplication::setDesktopFileName(desktopFileName);
    QGuiApplication::setWindowIcon(QIcon());
}
