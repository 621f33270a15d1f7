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
    , m_menu(std::make_unique<QMenu>())
{
}

CSVColumnContextMenu::~CSVColumnContextMenu() = default;

QAction *CSVColumnContextMenu::addItem(QMenu *menu, const char *titleKey, const char *actionName, qint64 tag,
                                       const char *command, bool selectsColumn)
{
    QAction *item = menu->addAction(localizedString(QLatin1String(titleKey)));
    Tag::setTag(item, tag);
    item->setProperty(ActionNameProperty, QString::fromLatin1(actionName));
    // The commands act on the selected columns; the items that the column
    // itself is handed to make sure it is the selected one.
    const qint64 column = m_column;
    QObject::connect(item, &QAction::triggered, item, [this, column, tag, command, selectsColumn] {
        if (selectsColumn)
            m_target.selectColumnAlone(column);
        m_target.performAction(QString::fromLatin1(command), tag);
    });
    return item;
}

void CSVColumnContextMenu::rebuildForColumn(qint64 visibleIndex)
{
    m_column = visibleIndex;
    m_target.selectColumnAlone(visibleIndex);
    // A fresh menu each time: no item outlives the click it was made for.
    m_menu = std::make_unique<QMenu>();
    QMenu *menu = m_menu.get();

    addItem(menu, "LSCTMRemove", "removeColumnFromCTM", 0, "removeSelectedColumns", true)
        ->setData(QVariant::fromValue(quint64(visibleIndex)));
    menu->addSeparator();
    addItem(menu, "LSCTMEditTitle", "editColumnTitleFromCTM", 0, "editTitleOfSelectedColumn", true);

    QMenu *alignment = menu->addMenu(localizedString(QStringLiteral("LSCTMAlignment")));
    addItem(alignment, "LSCTMLeft", "setAlignmentForSelectedColumns", kLeft, "setAlignmentForSelectedColumns", false);
    addItem(alignment, "LSCTMCenter", "setAlignmentForSelectedColumns", kCentre, "setAlignmentForSelectedColumns", false);
    addItem(alignment, "LSCTMRight", "setAlignmentForSelectedColumns", kRight, "setAlignmentForSelectedColumns", false);
    menu->addSeparator();

    QMenu *convert = menu->addMenu(localizedString(QStringLiteral("LSCTMConvertTo")));
    addItem(convert, "LSCTMConvertUppercase", "convertColumnContentCTM", kUppercase, "convertColumnContent", false);
    addItem(convert, "LSCTMConvertLowercase", "convertColumnContentCTM", kLowercase, "convertColumnContent", false);
    convert->addSeparator();
    addItem(convert, "LSCTMConvertCapitalize", "convertColumnContentCTM", kCapitalize, "convertColumnContent", false);
    convert->addSeparator();
    addItem(convert, "LSCTMConvertTrimSpaces", "convertColumnContentCTM", kTrimSpaces, "convertColumnContent", false);
    menu->addSeparator();

    addItem(menu, "LSCTMFill", "fillSelectedColumns", 0, "fillSelectedColumns", false);
    addItem(menu, "LSCTMEmpty", "convertColumnContentCTM", kEmpty, "convertColumnContent", false);
    menu->addSeparator();
    addItem(menu, "LSCTMAdjustColumn", "adjustWidthForSelectedTableColumns", kAdjustSelectedColumns,
            "adjustWidthForSelectedTableColumns", false);

    validateItems(menu);
}

void CSVColumnContextMenu::validateItems(QMenu *menu)
{
    for (QAction *item : menu->actions()) {
        if (QMenu *submenu = item->menu()) {
            validateItems(submenu);
            continue;
        }
        const QString actionName = item->property(ActionNameProperty).toString();
        if (!actionName.isEmpty())
            item->setEnabled(m_target.validateAction(actionName, Tag::tag(item)));
    }
}

void CSVColumnContextMenu::showContextMenuForTableHeaderView(QWidget *headerView, qint64 visibleIndex,
                                                             const QPointF &windowPosition)
{
    if (m_target.isTitleEditorOpen() || !headerView)
        return;
    rebuildForColumn(visibleIndex);
    m_menu->exec(headerView->window()->mapToGlobal(windowPosition.toPoint()));
}
