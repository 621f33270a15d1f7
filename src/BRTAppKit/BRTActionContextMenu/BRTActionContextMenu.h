// A menu held for popping up as a context menu at any point of a view, such
// as the document's column header menu. The held menu is owned and starts
// empty; items added without a parent become the menu's. Window positions
// are in the coordinates of the view's window (origin top left). Popping up
// is synchronous, like QMenu::exec(); don't change the items meanwhile.
#pragma once

#include <QPointF>

#include <memory>

class QAction;
class QMenu;
class QWidget;

class BRTActionContextMenu
{
public:
    BRTActionContextMenu();
    ~BRTActionContextMenu();

    void addMenuItem(QAction *item);
    void addSeparatorItem();
    void removeAllItems();

    // A copy of the held menu: new actions with the same texts, icons,
    // states and properties, each triggering its original when triggered.
    // Changing the copy leaves the held menu as it is.
    std::unique_ptr<QMenu> menu() const;
    // Holds `menu` instead; a null menu is replaced by an empty one.
    void setMenu(std::unique_ptr<QMenu> menu);

    // Pops the menu up at the centre of the view.
    void showContextMenuForView(QWidget *view);
    void showContextMenuForViewAtWindowPosition(QWidget *view, const QPointF &windowPosition);

    // Where on the screen a point of the view's window lies.
    static QPoint screenPositionForViewAtWindowPosition(const QWidget *view, const QPointF &windowPosition);
    // Pops `menu` up with its top left corner at a point of the view's
    // window; an empty menu or a missing view shows nothing.
    static void popUpContextMenuForView(QMenu *menu, QWidget *view, const QPointF &windowPosition);

private:
    std::unique_ptr<QMenu> m_menu;
};
