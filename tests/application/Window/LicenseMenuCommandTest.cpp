#include "BRTLicenseWindowController.h"
#include "CSVDocumentWindow.h"

#include "../Document/DocumentWithFields.h"
#include "CSVRulesManager.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

TEST(LicenseMenuCommand, HelpLicenseAgreementShowsTheLicenceWindow)
{
    CSVRulesManager::initialize();
    const std::unique_ptr<CSVDocument> document = documentWithFields({{"a", "b"}});
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    QMenu *help = window->documentMenu("Help");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->menuAction()->isVisible());
    QAction *item = nullptr;
    for (QAction *action : help->actions())
        if (action->objectName() == "showLicenseWindow")
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8("&License Agreement\u2026"));
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QWidget *licence = BRTLicenseWindowController::sharedLicenseWindow()->window();
    EXPECT_TRUE(licence->isVisible());
    licence->hide();
}
