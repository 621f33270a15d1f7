/*
 * Builds the header's column context menu anew for each click and hands every decision to a
 * CSVColumnMenuTarget. rebuildForColumn() first selects the clicked column alone, then adds the
 * items, and each item's enabled state is asked of validateAction under its action name while that
 * selection holds. Choosing an item calls performAction with the item's command name and tag; for
 * remove and edit title, the column is selected again first. The submenus are owned here, and the
 * items are cleared from the menu before the submenus are destroyed, both on rebuild and on
 * destruction.
 */
#include "tabwright/application/Commands/ColumnMenu/CSVColumnContextMenu.h"

#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"
#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace tabwright;

namespace {

// The tag of the adjust width item.
constexpr qint64 kAdjustSelectedColumns = 100;

} // namespace

CSVColumnContextMenu::CSVColumnContextMenu(CSVColumnMenuTarget &target)
    : m_target(target)
{
}

// m_submenus is declared after the menu and would be destroyed first while the menu still listed
// their actions; the body runs before any member is destroyed.
CSVColumnContextMenu::~CSVColumnContextMenu()
{
    // The menu lets go of the submenus' items before they go.
    m_columnContextMenu.removeAllItems();
}

QAction *CSVColumnContextMenu::addItem(QMenu *submenu, const char *titleKey, const char *actionName, qint64 tag,
                                       const char *command, bool selectsColumn)
{
    // Items of a submenu are its children and are deleted with it; a top-level item gets no parent
    // here.
    auto *item = new QAction(localizedString(QLatin1String(titleKey)), submenu);
    // The tag is stored as the Tag property and the action name as a dynamic property, so each
    // item can be inspected as the header describes.
    Tag::setTag(item, tag);
    item->setProperty(ActionNameProperty, QString::fromLatin1(actionName));
    // Decided as the menu opens, with the clicked column selected alone.
    item->setEnabled(m_target.validateAction(QString::fromLatin1(actionName), tag));
    // The commands act on the selected columns; the items that are about
    // the column itself make sure it is the selected one.
    const qint64 column = m_column;
    // The column is the one captured when the item was built, and the item is the connection's
    // context, so the connection ends with the item; for remove and edit title, that column
    // becomes the sole selection again right before the command runs.
    QObject::connect(item, &QAction::triggered, item, [this, column, tag, command, selectsColumn] {
        if (selectsColumn)
            m_target.selectColumnAlone(column);
        m_target.performAction(QString::fromLatin1(command), tag);
    });
    if (submenu)
        submenu->addAction(item);
    else
        m_columnContextMenu.addMenuItem(item);
    return item;
}

QMenu *CSVColumnContextMenu::addSubmenu(const char *titleKey)
{
    // A submenu has no Qt parent; m_submenus owns it, and the menu holds only its menuAction.
    m_submenus.push_back(std::make_unique<QMenu>(localizedString(QLatin1String(titleKey))));
    QMenu *submenu = m_submenus.back().get();
    m_columnContextMenu.addMenuItem(submenu->menuAction());
    return submenu;
}

void CSVColumnContextMenu::rebuildForColumn(qint64 visibleIndex)
{
    m_column = visibleIndex;
    // The selection comes before any item, because addItem asks validateAction for each enabled
    // state, and that must see the clicked column selected alone.
    m_target.selectColumnAlone(visibleIndex);
    // Built afresh each time: no item outlives the click it was made for.
    m_columnContextMenu.removeAllItems();
    // Items are removed from the menu before the submenus they point at are destroyed.
    m_submenus.clear();

    // The remove item also carries the visible index as its data.
    addItem(nullptr, "LSCTMRemove", "removeColumnFromCTM", 0, "removeSelectedColumns", true)
        ->setData(QVariant::fromValue(quint64(visibleIndex)));
    m_columnContextMenu.addSeparatorItem();
    addItem(nullptr, "LSCTMEditTitle", "editColumnTitleFromCTM", 0, "editTitleOfSelectedColumn", true);

    using Column = CSVTableColumn;
    const char *const align = "setAlignmentForSelectedColumns";
    QMenu *alignment = addSubmenu("LSCTMAlignment");
    addItem(alignment, "LSCTMLeft", align, Column::LeftAlignment, align, false);
    addItem(alignment, "LSCTMCenter", align, Column::CenterAlignment, align, false);
    addItem(alignment, "LSCTMRight", align, Column::RightAlignment, align, false);
    m_columnContextMenu.addSeparatorItem();

    using namespace CSVFieldTransforms;
    // The convert items are validated under a name of their own but run the shared
    // convertColumnContent command with the transform as tag; the empty item below reuses both
    // names with Emptied.
    const char *const convertAction = "convertColumnContentCTM";
    const char *const convertCommand = "convertColumnContent";
    QMenu *convert = addSubmenu("LSCTMConvertTo");
    addItem(convert, "LSCTMConvertUppercase", convertAction, Uppercase, convertCommand, false);
    addItem(convert, "LSCTMConvertLowercase", convertAction, Lowercase, convertCommand, false);
    convert->addSeparator();
    addItem(convert, "LSCTMConvertCapitalize", convertAction, Capitalized, convertCommand, false);
    convert->addSeparator();
    addItem(convert, "LSCTMConvertTrimSpaces", convertAction, Trimmed, convertCommand, false);
    m_columnContextMenu.addSeparatorItem();

    addItem(nullptr, "LSCTMFill", "fillSelectedColumns", 0, "fillSelectedColumns", false);
    addItem(nullptr, "LSCTMEmpty", convertAction, Emptied, convertCommand, false);
    m_columnContextMenu.addSeparatorItem();
    // This item's tag is kAdjustSelectedColumns rather than 0.
    addItem(nullptr, "LSCTMAdjustColumn", "adjustWidthForSelectedTableColumns", kAdjustSelectedColumns,
            "adjustWidthForSelectedTableColumns", false);
}

void CSVColumnContextMenu::showContextMenuForTableHeaderView(QWidget *headerView, qint64 visibleIndex,
                                                             const QPointF &windowPosition)
{
    // While the title editor is open, no menu is built and the selection is left as it is.
    if (m_target.isTitleEditorOpen() || !headerView)
        return;
    rebuildForColumn(visibleIndex);
    m_columnContextMenu.showContextMenuForViewAtWindowPosition(headerView, windowPosition);
}
