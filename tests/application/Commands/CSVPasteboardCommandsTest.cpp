/*
 * Tests three behaviours of the document window: the Edit menu's Copy and Cut enable themselves
 * only with a row or column selection in an editable document; copy and paste go through the
 * system clipboard as tab-separated text; and pressing the arrow in a column header opens a popup
 * menu. Each test builds a document from literal rows, opens a window for it and closes the
 * document at the end. The menu test also saves a screenshot of the window with the popup drawn
 * over it.
 */
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Makes one CSVRow per string list, in order, and builds the document from them with a default
// import/export preset.
std::unique_ptr<CSVDocument> documentOf(const QList<QStringList> &rows)
{
    CSVRowArray made;
    for (const QStringList &fields : rows)
        made.append(CSVRow::rowWithFields(fields));
    return CSVDocument::initWithRowsWithPresetError(made, CSVImportExportPreset(), nullptr);
}

// Matches on the localized title, so it depends on the strings table. It returns nullptr when no
// Edit item has that text, which callers assert against.
QAction *editMenuItem(CSVDocumentWindow &window, const char *titleKey)
{
    const QString title = localizedString(QString::fromLatin1(titleKey));
    for (QAction *action : window.documentMenu(QStringLiteral("Edit"))->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(PasteboardCommandsTest, CopyAndCutNeedASelectionInAnEditableDocument)
{
    auto document = documentOf({{"a", "b"}, {"c", "d"}});
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    QAction *copy = editMenuItem(*window, "LSMenuCopy");
    QAction *cut = editMenuItem(*window, "LSMenuCut");
    ASSERT_TRUE(copy && cut);
    EXPECT_FALSE(copy->isEnabled()) << "nothing selected";
    EXPECT_FALSE(cut->isEnabled()) << "nothing selected";

    window->tableView()->selectRowIndexes(IndexSet(1), false);
    // Enabled flags are recomputed here, so each selection or editability change is followed by
    // this call before checking.
    window->updateActionStates();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(cut->isEnabled());

    window->tableView()->selectColumnIndexes(IndexSet(0), false);
    window->updateActionStates();
    EXPECT_TRUE(copy->isEnabled()) << "a selected column";

    // Read-only wins over selection: both items turn off even though a column is still selected.
    document->setIsEditable(false);
    window->updateActionStates();
    EXPECT_FALSE(copy->isEnabled()) << "read-only";
    EXPECT_FALSE(cut->isEnabled()) << "read-only";
    document->close();
}

TEST(PasteboardCommandsTest, EditCommandsOfTheWindowUseTheClipboard)
{
    auto source = documentOf({{"a", "b"}, {"c", "d"}});
    CSVDocumentWindow *sourceWindow = CSVDocumentWindow::makeWindowForDocument(source.get());
    sourceWindow->tableView()->selectRowIndexes(IndexSet(1), false);
    sourceWindow->tableView()->copy();
    // Row index 1 is the second row, so its fields "c" and "d" are joined by a tab and the row
    // ends with a newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "c\td\n");

    auto target = documentOf({{"x", "y"}});
    CSVDocumentWindow *targetWindow = CSVDocumentWindow::makeWindowForDocument(target.get());
    QGuiApplication::clipboard()->setText("p\tq\n");
    EXPECT_TRUE(targetWindow->validateAction("paste", 0));
    // With nothing selected in the target, the pasted line becomes a new row after the existing
    // one, so one row becomes two.
    targetWindow->tableView()->paste();
    ASSERT_EQ(target->rowArrays().size(), 2);
    EXPECT_EQ(target->rowArrays().at(1)->fields(), QStringList({"p", "q"}));
    source->close();
    target->close();
}

TEST(PasteboardCommandsTest, HeaderArrowOpensTheColumnMenuOverTheWindow)
{
    auto document = documentOf({{"name", "city", "zip"}, {"Anna", "Graz", "8010"}});
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    window->show();
    window->tableView()->selectColumnIndexes(IndexSet(IndexRange{0, 2}), false);
    CSVTableColumnHeaderView *header = window->headerView();
    const int section = header->logicalIndex(2);
    // Aims 6 pixels inside the right edge of the section at visual position 2, vertically centred,
    // which is where the arrow is drawn.
    const QPoint arrow(header->sectionViewportPosition(section) + header->sectionSize(section) - 6,
                       header->height() / 2);

    QStringList items;
    IndexSet selectedWhileOpen;
    // The timer is queued before the press so it runs while the popup is showing. It records state
    // and then closes the popup so sendEvent can return.
    QTimer::singleShot(0, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        // Without a popup, items stays empty and the count check below fails.
        if (!popup)
            return;
        selectedWhileOpen = window->tableView()->selectedColumnIndexes();
        for (QAction *action : qobject_cast<QMenu *>(popup)->actions())
            items << (action->isSeparator() ? "-" : action->text() + (action->isEnabled() ? "" : " (off)"));
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        // The popup is its own top-level widget, so its global corner is mapped into window
        // coordinates to paint it where it appeared.
        painter.drawPixmap(window->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
        painter.end();
        TestSupport::saveScreenshot(picture, "column_header_menu.png");
        popup->close();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), QPointF(header->viewport()->mapToGlobal(arrow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    // Columns 1 and 2 were selected; the menu opened with only column 3.
    EXPECT_EQ(selectedWhileOpen, IndexSet(2));
    EXPECT_EQ(items.size(), 11);
    document->close();
}
