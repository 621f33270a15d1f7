// Document windows as a desktop places and lists them: new windows cascade
// inside the screen's available area, the Window menu lists the open ones,
// the next start puts each restored window back where it was, and the next
// new window takes the place of the window closed last.
#include "ControllerTestSupport.h"

#include "AppController.h"
#include "CSVDocumentWindow.h"
#include "DocumentController.h"
#include "LastClosedWindowFrame.h"
#include "RestorableSession.h"
#include "TestSupport.h"
#include "WindowPlacement.h"

#include <QCborMap>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

using namespace ControllerTestSupport;

namespace {

TEST(WindowPlacement, NewWindowsCascadeInsideTheAvailableArea)
{
    const QRect area(0, 30, 1000, 700); // a panel takes the top 30 pixels
    const int step = WindowPlacement::CascadeStep;
    const struct
    {
        const char *name;
        QRect previous;
        QSize size;
        QRect expected;
    } cases[] = {
        {"the first is centred", {}, {600, 400}, {200, 180, 600, 400}},
        {"the next steps down and right", {200, 180, 600, 400}, {600, 400}, {200 + step, 180 + step, 600, 400}},
        {"one that would leave the area starts at its corner", {390, 300, 600, 400}, {600, 400}, {0, 30, 600, 400}},
        {"one larger than the area is made smaller", {}, {1200, 900}, {0, 30, 1000, 700}},
    };
    for (const auto &c : cases) {
        const QRect frame = WindowPlacement::cascadedFrame(c.previous, c.size, area);
        EXPECT_EQ(frame, c.expected) << c.name;
        EXPECT_TRUE(area.contains(frame)) << c.name;
    }
}

CSVDocumentWindow *windowOf(CSVDocument *document)
{
    return qobject_cast<CSVDocumentWindow *>(document->windows().value(0));
}

class DocumentWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetApplicationState();
        start();
    }
    void TearDown() override
    {
        app.reset();
        QApplication::processEvents();
        resetApplicationState();
    }
    void start()
    {
        app.reset();
        QApplication::processEvents();
        app = std::make_unique<AppController>();
        app->applicationWillFinishLaunching();
    }
    DocumentController *controller() const { return app->documentController(); }

    std::unique_ptr<AppController> app;
};

TEST_F(DocumentWindowsTest, TheWindowMenuListsTheOpenWindowsAndChecksItsOwn)
{
    CSVDocument *first = controller()->newDocument();
    CSVDocument *second = controller()->newDocument();
    CSVDocumentWindow *firstWindow = windowOf(first);
    CSVDocumentWindow *secondWindow = windowOf(second);
    ASSERT_TRUE(firstWindow && secondWindow);

    // Inside the available area, the second cascaded from the first.
    const QRect available = firstWindow->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(firstWindow->frameGeometry()));
    EXPECT_TRUE(available.contains(secondWindow->frameGeometry()));
    EXPECT_EQ(secondWindow->frameGeometry().topLeft() - firstWindow->frameGeometry().topLeft(),
              QPoint(WindowPlacement::CascadeStep, WindowPlacement::CascadeStep));

    // The list each window's menu shows when it opens: "*" marks the
    // checked item.
    const auto listed = [](CSVDocumentWindow *window) {
        QMenu *menu = window->documentMenu(QStringLiteral("Window"));
        emit menu->aboutToShow();
        QStringList items;
        for (QAction *item : menu->actions()) {
            if (item->isCheckable())
                items << (item->isChecked() ? QStringLiteral("*") : QString()) + item->text();
        }
        return items;
    };
    const QStringList items = listed(firstWindow);
    EXPECT_EQ(items, (QStringList{QStringLiteral("*") + first->displayName(), second->displayName()}));
    EXPECT_EQ(listed(firstWindow), items) << "opening the menu again lists each window once";
    EXPECT_EQ(listed(secondWindow), (QStringList{first->displayName(), QStringLiteral("*") + second->displayName()}));
    // The menu keeps its own items above the list.
    QMenu *menu = firstWindow->documentMenu(QStringLiteral("Window"));
    EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("performMiniaturize"));

    // Choosing the other window brings it to the front.
    for (QAction *item : menu->actions()) {
        if (item->text() == second->displayName())
            item->trigger();
    }
    EXPECT_TRUE(TestSupport::waitFor([&] { return controller()->currentDocument() == second; }, 2000));

    first->close();
    QApplication::processEvents();
    EXPECT_EQ(listed(secondWindow), QStringList{QStringLiteral("*") + second->displayName()});
}

TEST_F(DocumentWindowsTest, TheNextStartPutsEachWindowBackWhereItWas)
{
    const QStringList paths{TestSupport::writeScratchFile("frame-a.csv", "a,b\n"),
                            TestSupport::writeScratchFile("frame-b.csv", "c,d\n")};
    QList<RestorableSession::Entry> entries;
    for (const QString &path : paths)
        entries.append({QFileInfo(path).absoluteFilePath(), QCborMap(), {}});
    ASSERT_TRUE(RestorableSession().save(entries));
    ASSERT_EQ(controller()->restoreDocumentsOfLastSession(), 2);

    const QList<QRect> frames{QRect(40, 50, 500, 300), QRect(120, 90, 420, 260)};
    for (int i = 0; i < 2; ++i) {
        CSVDocumentWindow *window = windowOf(controller()->documents().at(i));
        window->resize(frames[i].size());
        window->move(frames[i].topLeft());
    }
    QApplication::processEvents();
    std::optional<bool> closedAll;
    controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    ASSERT_EQ(closedAll, true);

    start();
    answerAssistantWhenShown({}, false);
    app->openDocumentsAtLaunch({});
    ASSERT_EQ(controller()->documents().size(), 2);
    for (int i = 0; i < 2; ++i) {
        CSVDocument *document = controller()->documents().at(i);
        EXPECT_EQ(document->filePath(), QFileInfo(paths[i]).absoluteFilePath());
        EXPECT_EQ(windowOf(document)->frameGeometry().topLeft(), frames[i].topLeft()) << i;
        EXPECT_EQ(windowOf(document)->size(), frames[i].size()) << i;
    }
}

TEST_F(DocumentWindowsTest, TheWindowClosedLastReopensWhereItStood)
{
    const QRect frame(150, 120, 520, 330);
    const auto place = [](CSVDocument *document, const QRect &at) {
        windowOf(document)->resize(at.size());
        windowOf(document)->move(at.topLeft());
        QApplication::processEvents();
    };
    const auto frameOf = [](CSVDocument *document) {
        return QRect(windowOf(document)->frameGeometry().topLeft(), windowOf(document)->size());
    };
    CSVDocument *first = controller()->newDocument();
    place(first, frame);
    CSVDocument *second = controller()->newDocument();
    first->close();
    QApplication::processEvents();

    CSVDocument *reopened = controller()->newDocument();
    EXPECT_EQ(frameOf(reopened), frame);
    // Used once: the next one is placed as new windows are.
    CSVDocument *next = controller()->newDocument();
    EXPECT_NE(frameOf(next).topLeft(), frame.topLeft());

    // A frame a shown window stands in is not taken again.
    LastClosedWindowFrame::remember(windowOf(reopened));
    CSVDocument *beside = controller()->newDocument();
    EXPECT_NE(frameOf(beside).topLeft(), frame.topLeft());

    // Kept across starts: the last window closing ends the application, and
    // both the next start's new window and its restored document stand there.
    const QString path = TestSupport::writeScratchFile("closed-last.csv", "a,b\n");
    for (CSVDocument *document : {second, reopened, next, beside})
        document->close();
    QApplication::processEvents();
    answerAssistantWhenShown({});
    CSVDocument *last = controller()->openDocumentWithContentsOfURL(path);
    ASSERT_TRUE(last);
    const QRect lastFrame(260, 140, 480, 300);
    place(last, lastFrame);
    last->close();
    QApplication::processEvents();
    start();
    EXPECT_EQ(frameOf(controller()->newDocument()), lastFrame);
    ASSERT_EQ(controller()->restoreDocumentsOfLastSession(), 1);
    EXPECT_EQ(frameOf(controller()->documentForPath(path)), lastFrame);
}

} // namespace
