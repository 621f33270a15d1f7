/*
 * Checks the column header context menu against a recording window: RecordingTarget logs each
 * column selection and each action it is asked to perform, and disables the actions named in its
 * set. A test builds the menu for a column with rebuildForColumn, takes the QMenu from
 * columnContextMenu(), and then compares the items' localized titles, action names and tags, their
 * enabled state, or what choosing an item logs. The last test pops the menu over a real widget; a
 * zero-delay timer finds the active popup, records where it appeared and closes it.
 */
#include "tabwright/application/Commands/ColumnMenu/CSVColumnContextMenu.h"
#include "ScreenPress.h"

#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Records what the menu asks of its window; answers validation from a set
// of disabled action names.
class RecordingTarget : public CSVColumnMenuTarget
{
public:
    // Read when the menu is asked to show; while true, no menu is built and nothing is logged.
    bool titleEditorOpen = false;
    // Action names whose items must come out disabled.
    QSet<QString> disabled;
    // Calls in order, as "select(n)" or "name(tag)", for comparing with an expected list.
    QStringList log;

    bool isTitleEditorOpen() const override { return titleEditorOpen; }
    void selectColumnAlone(qint64 visibleIndex) override { log << QStringLiteral("select(%1)").arg(visibleIndex); }
    // The tag is ignored, so disabling a name disables every item carrying it, in submenus too.
    bool validateAction(const QString &actionName, qint64) const override { return !disabled.contains(actionName); }
    void performAction(const QString &actionName, qint64 tag) override
    {
        log << QStringLiteral("%1(%2)").arg(actionName).arg(tag);
    }
};

// "title key|action name|tag" per item, "-" per separator, submenus indented.
QStringList layout(const QMenu *menu, const QString &indent = {})
{
    // Maps each localized title back to its key, so the expected layout reads the same in any
    // language; a title not in the map is printed as it is.
    QHash<QString, QString> keyOfTitle;
    for (const char *key : {"LSCTMRemove", "LSCTMEditTitle", "LSCTMAlignment", "LSCTMLeft", "LSCTMCenter", "LSCTMRight",
                            "LSCTMConvertTo", "LSCTMConvertUppercase", "LSCTMConvertLowercase", "LSCTMConvertCapitalize",
                            "LSCTMConvertTrimSpaces", "LSCTMFill", "LSCTMEmpty", "LSCTMAdjustColumn"})
        keyOfTitle.insert(localizedString(QLatin1String(key)), QLatin1String(key));
    QStringList lines;
    for (const QAction *item : menu->actions()) {
        if (item->isSeparator()) {
            lines << indent + "-";
        } else if (item->menu()) {
            // A submenu gives its title line, then its own items two spaces deeper.
            lines << indent + keyOfTitle.value(item->text(), item->text());
            lines << layout(item->menu(), indent + "  ");
        } else {
            lines << indent + QStringLiteral("%1|%2|%3")
                                  .arg(keyOfTitle.value(item->text(), item->text()),
                                       item->property(CSVColumnContextMenu::ActionNameProperty).toString())
                                  .arg(Tag::tag(item));
        }
    }
    return lines;
}

// Depth-first search by localized title, submenus included; null when no item has that title.
QAction *itemWithTitleKey(const QMenu *menu, const char *key)
{
    const QString title = localizedString(QLatin1String(key));
    for (QAction *item : menu->actions()) {
        if (item->text() == title)
            return item;
        if (item->menu())
            if (QAction *found = itemWithTitleKey(item->menu(), key))
                return found;
    }
    return nullptr;
}

} // namespace

TEST(ColumnContextMenuTest, ItemsFollowTheLayout)
{
    RecordingTarget target;
    CSVColumnContextMenu menu(target);
    // Building for column 2 also selects that column alone on the target, as the log check at the
    // end shows.
    menu.rebuildForColumn(2);
    const std::unique_ptr<QMenu> shown = menu.columnContextMenu().menu();
    // The alignment tags are not in menu order: Center carries 2 and Right 1, and the Empty item
    // shares the convert action with tag 99.
    EXPECT_EQ(layout(shown.get()), QStringList({
                                       "LSCTMRemove|removeColumnFromCTM|0",
                                       "-",
                                       "LSCTMEditTitle|editColumnTitleFromCTM|0",
                                       "LSCTMAlignment",
                                       "  LSCTMLeft|setAlignmentForSelectedColumns|0",
                                       "  LSCTMCenter|setAlignmentForSelectedColumns|2",
                                       "  LSCTMRight|setAlignmentForSelectedColumns|1",
                                       "-",
                                       "LSCTMConvertTo",
                                       "  LSCTMConvertUppercase|convertColumnContentCTM|0",
                                       "  LSCTMConvertLowercase|convertColumnContentCTM|1",
                                       "  -",
                                       "  LSCTMConvertCapitalize|convertColumnContentCTM|2",
                                       "  -",
                                       "  LSCTMConvertTrimSpaces|convertColumnContentCTM|3",
                                       "-",
                                       "LSCTMFill|fillSelectedColumns|0",
                                       "LSCTMEmpty|convertColumnContentCTM|99",
                                       "-",
                                       "LSCTMAdjustColumn|adjustWidthForSelectedTableColumns|100",
                                   }));
    // The remove item carries the column's visible position.
    EXPECT_EQ(itemWithTitleKey(shown.get(), "LSCTMRemove")->data().toULongLong(), 2u);
    // Building selects the clicked column alone.
    EXPECT_EQ(target.log, QStringList({"select(2)"}));
}

TEST(ColumnContextMenuTest, ItemsAreEnabledByTheWindowsValidation)
{
    RecordingTarget target;
    // Both disabled names have several items, so every convertColumnContentCTM item, inside the
    // Convert submenu or not, must come out disabled.
    target.disabled = {"removeColumnFromCTM", "convertColumnContentCTM"};
    CSVColumnContextMenu menu(target);
    menu.rebuildForColumn(0);
    const std::unique_ptr<QMenu> shown = menu.columnContextMenu().menu();
    EXPECT_FALSE(itemWithTitleKey(shown.get(), "LSCTMRemove")->isEnabled());
    EXPECT_FALSE(itemWithTitleKey(shown.get(), "LSCTMEmpty")->isEnabled());
    EXPECT_FALSE(itemWithTitleKey(shown.get(), "LSCTMConvertTrimSpaces")->isEnabled());
    EXPECT_TRUE(itemWithTitleKey(shown.get(), "LSCTMEditTitle")->isEnabled());
    EXPECT_TRUE(itemWithTitleKey(shown.get(), "LSCTMRight")->isEnabled());
    EXPECT_TRUE(itemWithTitleKey(shown.get(), "LSCTMAdjustColumn")->isEnabled());
}

TEST(ColumnContextMenuTest, ItemsRunTheWindowsCommands)
{
    // Remove and Edit title select the column again and then perform an action name other than the
    // one their item carries; the other items perform with their own tag and do not select.
    const struct
    {
        const char *key;
        QStringList log;
    } cases[] = {
        {"LSCTMRemove", {"select(3)", "removeSelectedColumns(0)"}},
        {"LSCTMEditTitle", {"select(3)", "editTitleOfSelectedColumn(0)"}},
        {"LSCTMCenter", {"setAlignmentForSelectedColumns(2)"}},
        {"LSCTMRight", {"setAlignmentForSelectedColumns(1)"}},
        {"LSCTMConvertCapitalize", {"convertColumnContent(2)"}},
        {"LSCTMEmpty", {"convertColumnContent(99)"}},
        {"LSCTMFill", {"fillSelectedColumns(0)"}},
        {"LSCTMAdjustColumn", {"adjustWidthForSelectedTableColumns(100)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        RecordingTarget target;
        CSVColumnContextMenu menu(target);
        menu.rebuildForColumn(3);
        // Clears the selection logged by building, so only what choosing the item does is left to
        // compare.
        target.log.clear();
        const auto shown = menu.columnContextMenu().menu();
        ScreenPress::chooseMenuItem(shown.get(), itemWithTitleKey(shown.get(), c.key));
        EXPECT_EQ(target.log, c.log);
    }
}

TEST(ColumnContextMenuTest, PopsUpAtTheClickUnlessTheTitleEditorIsOpen)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    RecordingTarget target;
    CSVColumnContextMenu menu(target);

    // With the title editor open the call returns without selecting or showing anything.
    target.titleEditorOpen = true;
    menu.showContextMenuForTableHeaderView(&window, 1, QPointF(50, 10));
    EXPECT_TRUE(target.log.isEmpty());

    target.titleEditorOpen = false;
    QPoint shownAt;
    // Runs once the popup is up, reads its position and closes it so the show call can return.
    QTimer::singleShot(0, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shownAt = popup->geometry().topLeft();
            popup->close();
        }
    });
    menu.showContextMenuForTableHeaderView(&window, 1, QPointF(50, 10));
    EXPECT_EQ(target.log, QStringList({"select(1)"}));
    // The menu's top-left corner lands on the click point, mapped to screen coordinates.
    EXPECT_EQ(shownAt, window.mapToGlobal(QPoint(50, 10)));
}
