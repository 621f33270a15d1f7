// One file opened as a user opens it, in a real window under a real
// AppController, and the user's hands on it: clicks, keys, toolbar and menu
// items, alerts; saving with File > Save and reading what the file holds.
// For the end-to-end tests of the document window.
#pragma once

#include "../Controller/ControllerTestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVMainToolbar.h"
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace OpenedFileSupport {

using namespace ControllerTestSupport;

// One file opened as a user opens it: through the assistant (comma, and a
// line of titles when asked for), in a window in front with the keyboard in
// its table.
struct OpenedFile
{
    std::unique_ptr<AppController> app;
    QString path;
    CSVDocument *document = nullptr;
    CSVDocumentWindow *window = nullptr;

    // `encoding`: the one the user picks in the assistant, when not the one
    // it proposes.
    OpenedFile(const QString &name, const QByteArray &contents, bool titleLine = false,
               std::optional<tabwright::StringEncoding> encoding = std::nullopt)
    {
        resetApplicationState();
        app = std::make_unique<AppController>();
        app->applicationWillFinishLaunching();
        path = TestSupport::writeScratchFile(name, contents);
        answerAssistantWhenShown([titleLine, encoding](OpenAssistantWindow *assistant) {
            if (encoding) {
                BRTEncodingPopUpButton *popUp = assistant->encodingPopUp();
                int index = popUp->count() - 1;
                while (index >= 0 && popUp->itemData(index).value<tabwright::StringEncoding>() != *encoding)
                    --index;
                EXPECT_GE(index, 0) << "no item for encoding " << *encoding;
                ScreenPress::choose(popUp, index);
            }
            chooseSeparator(assistant, BRTCSVSeparatorComma);
            assistant->firstRowIsHeaderButton()->setChecked(titleLine);
        });
        document = app->documentController()->openDocumentWithContentsOfURL(path);
        if (!document)
            return;
        window = qobject_cast<CSVDocumentWindow *>(document->windows().value(0));
        window->resize(720, 420);
        window->show();
        window->activateWindow();
        table()->setFocus();
        TestSupport::waitFor([this] { return table()->hasFocus(); }, 2000);
    }
    ~OpenedFile()
    {
        TestSupport::closeAlerts();
        if (app) {
            for (CSVDocument *open : app->documentController()->documents())
                open->close();
        }
        app.reset();
        QApplication::processEvents();
    }

    CSVTableView *table() const { return window->tableView(); }
    QWidget *focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : table(); }

    void clickCell(int row, int column) const
    {
        ScreenPress::clickAt(table()->viewport(), table()->visualRect(window->tableModel()->index(row, column)).center());
    }
    QPoint headerCentre(int column) const
    {
        QHeaderView *header = window->headerView();
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    }
    void clickHeader(int column) const
    {
        ScreenPress::clickAt(window->headerView()->viewport(), headerCentre(column));
    }
    // Drags the header of a column onto the place of another, as the mouse does.
    void dragHeader(int from, int to) const
    {
        QWidget *header = window->headerView()->viewport();
        ScreenPress::pressAt(header, headerCentre(from));
        const QPoint target = headerCentre(to) - QPoint(window->headerView()->sectionSize(to) / 3, 0);
        for (int step = 1; step <= 8; ++step)
            WindowMouse::move(header, headerCentre(from) + (target - headerCentre(from)) * step / 8);
        ScreenPress::releaseAt(header, target);
    }
    // Key by key: the first key typed into the table opens its cell editor,
    // which takes the next ones.
    // Brings the window back in front (a sheet or another window may have
    // taken it), the keyboard where it was.
    void activate() const
    {
        window->activateWindow();
        TestSupport::waitFor([this] { return window->isActiveWindow(); }, 2000);
    }
    // Key by key: the first key typed into the table opens its cell editor,
    // which takes the next ones.
    void typeText(const QString &text) const
    {
        activate();
        for (const QChar character : text) {
            QTest::keyClicks(focus(), QString(character));
            QApplication::processEvents();
        }
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        activate();
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Clicks the toolbar button of an item.
    void clickToolbar(const QString &identifier) const
    {
        auto *button = qobject_cast<QToolButton *>(window->mainToolbar()->widgetForAction(window->mainToolbar()->item(identifier)));
        ASSERT_NE(button, nullptr) << identifier.toStdString();
        ScreenPress::click(button);
        QApplication::processEvents();
    }
    void choose(const QString &actionName) const
    {
        QAction *item = window->findChild<QAction *>(actionName);
        ASSERT_NE(item, nullptr) << actionName.toStdString();
        window->updateActionStates();
        ASSERT_TRUE(item->isEnabled()) << actionName.toStdString();
        item->trigger();
        QApplication::processEvents();
    }
    // Presses the button titled by `key` in the alert on screen.
    void answerAlert(const char *key) const
    {
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton *button : alert->buttons())
            if (button->text() == tabwright::localizedString(QString::fromLatin1(key))) {
                ScreenPress::click(button);
                QApplication::processEvents();
                return;
            }
        FAIL() << "no button " << key;
    }
    // Saves with File > Save and answers what the file now holds.
    QString save() const
    {
        choose(QStringLiteral("saveDocument"));
        return QString::fromUtf8(TestSupport::fileContents(document->filePath()).replace("\r\n", "\n"));
    }
};

} // namespace OpenedFileSupport
