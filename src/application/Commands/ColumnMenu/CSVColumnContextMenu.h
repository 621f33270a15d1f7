// The menu of column commands that the arrow of a column header opens:
// remove, edit title, alignment, convert, fill, empty and adjust width. On
// every click the clicked column is selected alone and the menu is built
// afresh; as it opens, each item is enabled by the window's menu validation
// under its own action name, and a chosen item runs the window's command of
// that name for the (then selected) column. Owned by the document window's
// header handling; holds no column between clicks.
#pragma once

#include "tabwright/BRTAppKit/BRTActionContextMenu/BRTActionContextMenu.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// What the menu needs of the window it serves.
class CSVColumnMenuTarget
{
public:
    virtual ~CSVColumnMenuTarget() = default;
    // While the in-place title editor is open the menu does not appear.
    virtual bool isTitleEditorOpen() const = 0;
    // Makes the column at this visible position the only selected column.
    virtual void selectColumnAlone(qint64 visibleIndex) = 0;
    // The window's menu validation and its commands, by action name.
    virtual bool validateAction(const QString &actionName, qint64 tag) const = 0;
    virtual void performAction(const QString &actionName, qint64 tag) = 0;
};

class CSVColumnContextMenu
{
public:
    // The dynamic property of every item that names its action for
    // validation ("removeColumnFromCTM", "convertColumnContentCTM", ...);
    // its tag is the Tag property.
    static inline const char ActionNameProperty[] = "actionName";

    explicit CSVColumnContextMenu(CSVColumnMenuTarget &target);
    ~CSVColumnContextMenu();
    CSVColumnContextMenu(const CSVColumnContextMenu &) = delete;
    CSVColumnContextMenu &operator=(const CSVColumnContextMenu &) = delete;

    // The header view's request: selects the column alone, rebuilds the
    // menu and pops it up at a point of the view's window (top-left origin);
    // returns once the menu is closed. Nothing while the title editor is open.
    void showContextMenuForTableHeaderView(QWidget *headerView, qint64 visibleIndex, const QPointF &windowPosition);

    // Selects the column alone and builds the menu with its enabled states,
    // without showing it.
    void rebuildForColumn(qint64 visibleIndex);
    // The menu as last built.
    const BRTActionContextMenu &columnContextMenu() const { return m_columnContextMenu; }

private:
    // An item of the menu (`submenu` null) or of a submenu.
    QAction *addItem(QMenu *submenu, const char *titleKey, const char *actionName, qint64 tag, const char *command,
                     bool selectsColumn);
    QMenu *addSubmenu(const char *titleKey);

    CSVColumnMenuTarget &m_target;
    BRTActionContextMenu m_columnContextMenu;
    // The submenus of the current menu; its items only point at them.
    std::vector<std::unique_ptr<QMenu>> m_submenus;
    qint64 m_column = -1;
};
