/*
 * Holds one owned QMenu that callers fill item by item or replace whole, and pops it up as a
 * context menu at a point of a view's window mapped to the screen. menu() hands out a deep copy
 * built by copyOfMenu() and copyOfAction(), whose actions forward their triggers to the held
 * originals, so callers can change the copy without touching the held menu.
 */
#include "tabwright/BRTAppKit/BRTActionContextMenu/BRTActionContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// The copy is parented to `owner` and goes when that menu does; the forwarding connection also
// ends when either action is deleted.
QAction *copyOfAction(QAction *original, QMenu *owner)
{
    auto *copy = new QAction(original->icon(), original->text(), owner);
    copy->setCheckable(original->isCheckable());
    copy->setChecked(original->isChecked());
    copy->setEnabled(original->isEnabled());
    copy->setVisible(original->isVisible());
    copy->setData(original->data());
    copy->setToolTip(original->toolTip());
    copy->setShortcut(original->shortcut());
    copy->setFont(original->font());
    for (const QByteArray &name : original->dynamicPropertyNames())
        copy->setProperty(name.constData(), original->property(name.constData()));
    // Choosing the copy acts as choosing the original would, for as long as
    // the original exists.
    QObject::connect(copy, &QAction::triggered, original, &QAction::trigger);
    return copy;
}

// Recurses into submenus, so the copy shares no QMenu or QAction with the original at any depth;
// separators become fresh separators.
std::unique_ptr<QMenu> copyOfMenu(const QMenu &original)
{
    auto copy = std::make_unique<QMenu>(original.title());
    copy->setIcon(original.icon());
    copy->setEnabled(original.isEnabled());
    for (QAction *action : original.actions()) {
        if (action->isSeparator()) {
            copy->addSeparator();
        } else if (QMenu *submenu = action->menu()) {
            // The recursive copy is released to Qt ownership; the two-argument setParent keeps its
            // window flags, which the one-argument form would reset.
            QMenu *submenuCopy = copyOfMenu(*submenu).release();
            submenuCopy->setParent(copy.get(), submenuCopy->windowFlags());
            copy->addMenu(submenuCopy);
        } else {
            copy->addAction(copyOfAction(action, copy.get()));
        }
    }
    return copy;
}

} // namespace

BRTActionContextMenu::BRTActionContextMenu()
    : m_menu(std::make_unique<QMenu>())
{
}

BRTActionContextMenu::~BRTActionContextMenu() = default;

void BRTActionContextMenu::addMenuItem(QAction *item)
{
    if (!item)
        return;
    // An item that already has a parent keeps it; only parentless items become owned by the menu
    // and are deleted with it.
    if (!item->parent())
        item->setParent(m_menu.get());
    m_menu->addAction(item);
}

void BRTActionContextMenu::addSeparatorItem()
{
    auto *separator = new QAction(m_menu.get());
    separator->setSeparator(true);
    addMenuItem(separator);
}

void BRTActionContextMenu::removeAllItems()
{
    // Deletes the items the menu owns and that no other widget shows.
    m_menu->clear();
}

std::unique_ptr<QMenu> BRTActionContextMenu::menu() const
{
    return copyOfMenu(*m_menu);
}

void BRTActionContextMenu::setMenu(std::unique_ptr<QMenu> menu)
{
    m_menu = menu ? std::move(menu) : std::make_unique<QMenu>();
}

void BRTActionContextMenu::showContextMenuForView(QWidget *view)
{
    if (!view)
        return;
    const QPointF centre = QRectF(view->rect()).center();
    // The centre is mapped into the window's coordinates, the form the window-position path
    // expects.
    showContextMenuForViewAtWindowPosition(view, view->mapTo(view->window(), centre));
}

void BRTActionContextMenu::showContextMenuForViewAtWindowPosition(QWidget *view, const QPointF &windowPosition)
{
    popUpContextMenuForView(m_menu.get(), view, windowPosition);
}

QPoint BRTActionContextMenu::screenPositionForViewAtWindowPosition(const QWidget *view,
                                                                   const QPointF &windowPosition)
{
    return view->window()->mapToGlobal(windowPosition).toPoint();
}

void BRTActionContextMenu::popUpContextMenuForView(QMenu *menu, QWidget *view, const QPointF &windowPosition)
{
    if (!menu || !view || menu->isEmpty())
        return;
    menu->exec(screenPositionForViewAtWindowPosition(view, windowPosition));
}
