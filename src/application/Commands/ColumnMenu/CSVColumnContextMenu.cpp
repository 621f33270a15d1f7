#include "CSVColumnContextMenu.h"

#include "StringsTable.h"
#include "Tag.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Alignment numbers of the cells and the conversions of column content.
constexpr qint64 kLeft = 0;
constexpr qint64 kRight = 1;
constexpr qint64 kCentre = 2;
constexpr qint64 kUppercase = 0;
constexpr qint64 kLowercase = 1;
constexpr qint64 kCapitalize = 2;
constexpr qint64 kTrimSpaces = 3;
constexpr qint64 kEmpty = 99;
constexpr qint64 kAdjustSelectedColumns = 100;

} // namespace

CSVColumnContextMenu::CSVColumnContextMenu(CSVColumnMenuTarget &target)
    : m_target(target)
{
}

CSVColumnContextMenu::~CSVColumnContextMenu()
{
    // The menu lets go of the submenus' items before they go.
    m_columnContextMenu.removeAllItems();
}

QAction *CSVColumnContextMenu::addItem(QMenu *submenu, const char *titleKey, const char *actionName, qint64 tag,
                                       const char *command, bool selectsColumn)
{
    auto *item = new QAction(localizedString(QLatin1String(titleKey)), submenu);
    Tag::setTag(item, tag);
    item->setProperty(ActionNameProperty, QString::fromLatin1(actionName));
    // Decided as the menu opens, with the clicked column selected alone.
    item->setEnabled(m_target.validateAction(QString::fromLatin1(actionName), tag));
    // The commands act on the selected columns; the items that are about
    // the column itself make sure it is the selected one.
    const qint64 column = m_column;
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
    m_submenus.push_back(std::make_unique<QMenu>(localizedString(QLatin1String(titleKey))));
    QMenu *submenu = m_submenus.back().get();
    m_columnContextMenu.addMenuItem(submenu->menuAction());
    return submenu;
}

void CSVColumnContextMenu::rebuildForColumn(qint64 visibleIndex)
{
    m_column = visibleIndex;
    m_target.selectColumnAlone(visibleIndex);
    // Built afresh each time: no item outlives the click it was made for.
    m_columnContextMenu.removeAllItems();
    m_submenus.clear();

    addItem(nullptr, "LSCTMRemove", "removeColumnFromCTM", 0, "removeSelectedColumns", true)
        ->setData(QVariant::fromValue(quint64(visibleIndex)));
    m_columnContextMenu.addSeparatorItem();
    addItem(nullptr, "LSCTMEditTitle", "editColumnTitleFromCTM", 0, "editTitleOfSelectedColumn", true);

    QMenu *alignment = addSubmenu("LSCTMAlignment");
    addItem(alignment, "LSCTMLeft", "setAlignmentForSelectedColumns", kLeft, "setAlignmentForSelectedColumns", false);
    addItem(alignment, "LSCTMCenter", "setAlignmentForSelectedColumns", kCentre, "setAlignmentForSelectedColumns", false);
    addItem(alignment, "LSCTMRight", "setAlignmentForSelectedColumns", kRight, "setAlignmentForSelectedColumns", false);
    m_columnContextMenu.addSeparatorItem();

    QMenu *convert = addSubmenu("LSCTMConvertTo");
    addItem(convert, "LSCTMConvertUppercase", "convertColumnContentCTM", kUppercase, "convertColumnContent", false);
    addItem(convert, "LSCTMConvertLowercase", "convertColumnContentCTM", kLowercase, "convertColumnContent", false);
    convert->addSeparator();
    addItem(convert, "LSCTMConvertCapitalize", "convertColumnContentCTM", kCapitalize, "convertColumnContent", false);
    convert->addSeparator();
    addItem(convert, "LSCTMConvertTrimSpaces", "convertColumnContentCTM", kTrimSpaces, "convertColumnContent", false);
    m_columnContextMenu.addSeparatorItem();

    addItem(nullptr, "LSCTMFill", "fillSelectedColumns", 0, "fillSelectedColumns", false);
    addItem(nullptr, "LSCTMEmpty", "convertColumnContentCTM", kEmpty, "convertColumnContent", false);
    m_columnContextMenu.addSeparatorItem();
    addItem(nullptr, "LSCTMAdjustColumn", "adjustWidthForSelectedTableColumns", kAdjustSelectedColumns,
            "adjustWidthForSelectedTableColumns", false);
}

void CSVColumnContextMenu::showContextMenuForTableHeaderView(QWidget *headerView, qint64 visibleIndex,
                                                             const QPointF &windowPosition)
{
    if (m_target.isTitleEditorOpen() || !headerView)
        return;
    rebuildForColumn(visibleIndex);
    m_columnContextMenu.showContextMenuForViewAtWindowPosition(headerView, windowPosition);
}
