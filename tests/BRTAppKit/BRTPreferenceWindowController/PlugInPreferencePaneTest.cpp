/*
 * Tests how the preference window controller turns bundle folders into BRTPlugInPreferencePane
 * entries. Bundle is the ready-built test bundle, whose library holds a TestPrefPane class.
 * makeBundle writes small bundles with a chosen Info.json into the scratch folder for the failure
 * cases. CapturedMessages collects log output while it exists, and each test reads it with
 * contains to see what was reported. A pane reads its keys when it is added, and it loads its
 * library only when the real pane is first needed.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPlugInPreferencePane.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"
#include "CapturedMessages.h"
#include "SamplePanes.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

const QString Bundle = QStringLiteral(TEST_PREF_PANE_BUNDLE);

// A bundle folder in the scratch folder holding only `info` as Info.json
// (and, when given, a file that is no library as its executable).
QString makeBundle(const QString &name, const QByteArray &info, bool brokenLibrary = false)
{
    // Truncating the files lets a rerun overwrite a bundle of the same name left in the scratch
    // folder.
    const QString folder = QDir(TestSupport::scratchDirectory()).filePath(name);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath("Info.json"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(info);
    file.close();
    if (brokenLibrary) {
        QFile library(QDir(folder).filePath("libbroken.so"));
        library.open(QIODevice::WriteOnly | QIODevice::Truncate);
        library.write("not a library");
    }
    return folder;
}

TEST(PlugInPreferencePaneTest, ABundlePaneReadsItsKeysAndLoadsItsLibraryOnFirstUse)
{
    TestPreferenceWindowController controller("PlugInTest", 7);
    CapturedMessages messages;
    // The "loaded:" message names the bundle's absolute path.
    controller.addPluginFromPath(Bundle);
    EXPECT_TRUE(messages.contains("loaded: " + QDir(Bundle).absolutePath()));
    auto *pane = dynamic_cast<BRTPlugInPreferencePane *>(controller.prefPaneWithIdentifier("org.tabwright.test.pane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->label(), "org.tabwright.test.pane"); // no "NSPrefPaneIconLabel"
    EXPECT_EQ(pane->category(), "Tests");
    EXPECT_EQ(pane->version(), "1.0");
    ASSERT_FALSE(pane->icon().isNull()); // the image named like the identifier
    EXPECT_EQ(pane->icon().pixelColor(5, 5), QColor(0x30, 0x70, 0xc0));

    // Adding loaded no code; only the real pane answers didSelect, so asking
    // loads it.
    EXPECT_FALSE(pane->isPrefPaneLoaded());
    // sortOrder is read before respondsTo so that it too is answered from the bundle keys alone,
    // while the pane is still unloaded.
    EXPECT_EQ(pane->sortOrder(), 0u);
    EXPECT_TRUE(pane->respondsTo(BRTPrefPaneOperation::DidSelect));
    EXPECT_FALSE(pane->respondsTo(BRTPrefPaneOperation::WillSelect));
    auto *real = dynamic_cast<QObject *>(pane->prefPane());
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(real->metaObject()->className(), "TestPrefPane");
    // The real pane logs its calls in a "calls" property; the first two must be initWithBundle and
    // then loadMainView.
    EXPECT_EQ(real->property("calls").toStringList().mid(0, 2), QStringList({"initWithBundle", "loadMainView"}));

    EXPECT_TRUE(controller.selectPaneWithIdentifier("org.tabwright.test.pane"));
    // Selecting the pane puts its main view in the window's centre and uses its label as the
    // window title.
    EXPECT_EQ(controller.window()->centralWidget(), pane->mainView());
    EXPECT_EQ(controller.window()->windowTitle(), "org.tabwright.test.pane");
    EXPECT_TRUE(real->property("calls").toStringList().contains("didSelect"));
}

TEST(PlugInPreferencePaneTest, BadBundlesAreLoggedAndLoadNothing)
{
    TestPreferenceWindowController controller("PlugInTest", 7);
    // The good bundle is added first so that its TestPrefPane class already exists when the
    // "Taken" bundle names the same class.
    controller.addPluginFromPath(Bundle);
    struct Case
    {
        QString path;
        QString line;
        QString identifier;
    };
    const Case cases[] = {
        {QDir(TestSupport::scratchDirectory()).filePath("Missing.prefPane"), "error loading bundle: ", {}},
        {makeBundle("NoClass.prefPane", R"({"CFBundleIdentifier": "no.class"})"), "principal class name not found",
         "no.class"},
        {makeBundle("Taken.prefPane", R"({"CFBundleIdentifier": "taken", "NSPrincipalClass": "TestPrefPane"})"),
         "class TestPrefPane already exists", "taken"},
        {makeBundle("NotJson.prefPane", "{"), "error loading bundle: ", {}},
    };
    for (const Case &c : cases) {
        CapturedMessages messages;
        controller.addPluginFromPath(c.path);
        EXPECT_TRUE(messages.contains(c.line)) << c.path.toStdString();
        if (!c.identifier.isEmpty())
            EXPECT_EQ(controller.prefPaneWithIdentifier(c.identifier), nullptr);
    }

    // A library that does not load: the pane is there but is never shown.
    const QString broken = makeBundle(
        "Broken.prefPane",
        R"({"CFBundleIdentifier": "broken", "NSPrincipalClass": "BrokenPane", "CFBundleExecutable": "libbroken.so"})",
        true);
    CapturedMessages messages;
    controller.addPluginFromPath(broken);
    EXPECT_FALSE(controller.selectPaneWithIdentifier("broken"));
    EXPECT_TRUE(messages.contains("could not load principal class BrokenPane"));
    EXPECT_TRUE(messages.contains("Preference Pane \"broken\" has no view"));

    // A library whose root object is of another class than the bundle names.
    const QString misnamed = makeBundle(
        "Misnamed.prefPane",
        R"({"CFBundleIdentifier": "misnamed", "NSPrincipalClass": "OtherPane", "CFBundleExecutable": "libpane.so"})");
    // QFile::copy will not overwrite an existing file, so any earlier copy is removed first. The
    // real test library is then copied in under a name the bundle's keys point to.
    QFile::remove(QDir(misnamed).filePath("libpane.so"));
    ASSERT_TRUE(QFile::copy(QDir(Bundle).filePath("libtw_test_prefpane.so"), QDir(misnamed).filePath("libpane.so")));
    controller.addPluginFromPath(misnamed);
    EXPECT_FALSE(controller.selectPaneWithIdentifier("misnamed"));
    // `messages` is still capturing from the broken-library case, so it holds the lines from both
    // bundles.
    EXPECT_TRUE(messages.contains("could not load principal class OtherPane"));
}

TEST(PlugInPreferencePaneTest, TheDelegateMayRefuseABundle)
{
    struct Refusing : BRTPreferenceWindowControllerDelegate
    {
        bool respondsTo(BRTPreferenceWindowDelegateOperation op) const override
        {
            // The delegate claims only the should-load query, and it refuses every bundle.
            return op == BRTPreferenceWindowDelegateOperation::ShouldLoadPreferencePane;
        }
        bool shouldLoadPreferencePane(const QString &) override { return false; }
    } delegate;
    TestPreferenceWindowController controller("PlugInTest", 7);
    controller.setDelegate(&delegate);
    CapturedMessages messages;
    // The whole folder that holds the test bundle is scanned for "prefPane" bundles, so the
    // refusal names the test pane's identifier and no pane is added.
    controller.addPluginsOfTypeFromPath("prefPane", QFileInfo(Bundle).path());
    EXPECT_TRUE(messages.contains("delegate did not approve plugin org.tabwright.test.pane"));
    EXPECT_TRUE(controller.prefPaneIdentifiers().isEmpty());
}

} // namespace
