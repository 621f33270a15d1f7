#include "tabwright/application/Controller/AboutBox.h"
#include "tabwright/BRTAppKit/BRTLicenseWindowController/BRTLicenseWindowController.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "../Document/DocumentWithFields.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/BRTAppKit/BRTLicenseWindowController/URLTextView.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTextDocument>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tabwright;

TEST(LicenseMenuCommand, HelpLicenseAgreementShowsTheLicenceWindow)
{
    // The rules manager is set up before any document window is made from a document.
    CSVRulesManager::initialize();
    const std::unique_ptr<CSVDocument> document = documentWithFields({{"a", "b"}});
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    QMenu *help = window->documentMenu("Help");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->menuAction()->isVisible());
    QAction *item = nullptr;
    // The item is found by its object name, so the localized text can then be checked on its own.
    for (QAction *action : help->actions())
        if (action->objectName() == "showLicenseWindow")
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8("&Licence Agreement\u2026"));
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QWidget *licence = BRTLicenseWindowController::sharedLicenseWindow()->window();
    EXPECT_TRUE(licence->isVisible());
    // The menu item and the window spell the licence alike.
    QString name = item->text();
    // Dropping the mnemonic ampersand and the ellipsis turns "&Licence Agreement…" into "Licence
    // Agreement", so the window title must read "Tabwright Licence Agreement".
    name.remove('&').remove(QChar(0x2026));
    EXPECT_EQ(licence->windowTitle(), "Tabwright " + name);
    licence->hide();
}

TEST(LicenseMenuCommand, TheAboutBoxCopyrightAgreesWithTheLicence)
{
    AboutBox about;
    const QString copyright = about.copyrightString->text();
    const QString licence = BRTLicenseWindowController::sharedLicenseWindow()->textView()->document()->toPlainText();
    // The same holder and year in both, and no reserved rights beside a
    // licence that grants them.
    const QString holder = copyright.section(". ", 0, 0) + ".";
    EXPECT_TRUE(holder.startsWith(QString::fromUtf8("Copyright \u00a9 2026 "))) << holder.toStdString();
    EXPECT_TRUE(licence.contains(holder)) << holder.toStdString();
    for (const QString &text : {copyright, licence})
        EXPECT_FALSE(text.contains("rights reserved", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(copyright.contains(QStringLiteral("Licence Agreement")));
}

TEST(LicenseMenuCommand, TheLicenceShownIsTheOneInTheLicenceFile)
{
    // LICENSE at the top of the sources also becomes the package's
    // copyright file: word for word what the window shows.
    QFile file(QStringLiteral(TABWRIGHT_LICENSE_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TABWRIGHT_LICENSE_FILE;
    const QString shown = BRTLicenseWindowController::sharedLicenseWindow()->textView()->document()->toPlainText();
    // simplified() collapses every run of whitespace on both sides, so line breaks and wrapping
    // may differ between the file and the text view but the words may not.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).simplified(), shown.simplified());
}
