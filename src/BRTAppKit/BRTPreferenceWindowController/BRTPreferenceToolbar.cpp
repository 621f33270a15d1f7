/*
 * Implements the preferences toolbar. Each added item's button gets this toolbar as its event
 * filter. A left press on a movable item followed by a drag past the platform drag distance
 * becomes a move. While the toolbar is customisable, a drop carrying a toolbar item identifier
 * moves an existing item or has one made. Both paths end in moveItemTo, which reinserts the action
 * and emits itemsReordered. Press, move and release share m_pressedItem, m_pressPoint and
 * m_movingItem, which a press sets and a release clears.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceToolbar.h"

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIconView.h"

#include <QActionEvent>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QMimeData>

BRTPreferenceToolbar::BRTPreferenceToolbar(const QString &identifier, QWidget *parent)
    : QToolBar(parent)
    , m_selectable(new QActionGroup(this))
{
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setVisible(false);
    // Checkable items in this group uncheck each other, so checking one through
    // setSelectedItemIdentifier clears the previous selection.
    m_selectable->setExclusive(true);
}

QAction *BRTPreferenceToolbar::itemWithIdentifier(const QString &identifier) const
{
    // Matches on objectName, which the item factory sets to the identifier; separators are
    // skipped.
    for (QAction *action : actions())
        if (!action->isSeparator() && action->objectName() == identifier)
            return action;
    return nullptr;
}

QStringList BRTPreferenceToolbar::itemIdentifiers() const
{
    QStringList identifiers;
    for (QAction *action : actions())
        if (!action->isSeparator())
            identifiers << action->objectName();
    return identifiers;
}

void BRTPreferenceToolbar::setSelectedItemIdentifier(const QString &identifier)
{
    // An unknown identifier leaves the current selection unchanged.
    if (QAction *action = itemWithIdentifier(identifier))
        action->setChecked(true);
}

void BRTPreferenceToolbar::setAllowsUserCustomization(bool customizable)
{
    m_customizable = customizable;
    setAcceptDrops(customizable);
}

void BRTPreferenceToolbar::actionEvent(QActionEvent *event)
{
    // The base class creates the button first, so widgetForAction finds it here; watched objects
    // that are no QToolButton pass straight through eventFilter.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded)
        if (QWidget *button = widgetForAction(event->action()))
            button->installEventFilter(this);
}

bool BRTPreferenceToolbar::isMoveable(const QAction *item) const
{
    // Indices count separators, and an action not in the toolbar gets -1, which is below any first
    // movable index because the setter clamps that index to at least 0.
    return item && !item->isSeparator() && actions().indexOf(item) >= m_firstMoveableItemIndex;
}

bool BRTPreferenceToolbar::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || !m_customizable || !m_customizesOnClickAndDrag)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        m_movingItem = false;
        m_pressedItem = press->button() == Qt::LeftButton && isMoveable(button->defaultAction())
            ? button->defaultAction()
            : nullptr;
        // Kept in toolbar coordinates, so later points from the same button compare directly.
        m_pressPoint = button->mapTo(this, press->position().toPoint());
        break; // the button is pressed as usual: a click still selects
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (!m_pressedItem || !(move->buttons() & Qt::LeftButton))
            break;
        const QPoint point = button->mapTo(this, move->position().toPoint());
        // Manhattan distance: with a drag distance of 10, moving 6 right and 5 down (11) starts a
        // move.
        if (!m_movingItem && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_movingItem = true;
            button->setDown(false); // a drag is no click
        }
        // Swallowing the moves stops the button from tracking the pointer once a move has started.
        if (m_movingItem)
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *release = static_cast<QMouseEvent *>(event);
        // exchange clears both pieces of state whatever the outcome, so the next press starts
        // fresh.
        const QPointer<QAction> item = std::exchange(m_pressedItem, nullptr);
        if (!std::exchange(m_movingItem, false) || !item || release->button() != Qt::LeftButton)
            break;
        const QPoint point = button->mapTo(this, release->position().toPoint());
        // Let go outside the toolbar, the item stays where it was.
        if (rect().contains(point))
            moveItemTo(item, point);
        // The release is consumed even when let go outside, so the button never sees a release
        // that would trigger its action.
        return true;
    }
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

void BRTPreferenceToolbar::moveItemTo(QAction *item, const QPoint &point)
{
    QAction *before = actionAt(point);
    const QList<QAction *> items = actions();
    if (!before) {
        // Past the last item (or between two): before the first item that
        // starts right of or below the point.
        const auto next = std::find_if(items.cbegin(), items.cend(), [&](QAction *candidate) {
            const QWidget *widget = widgetForAction(candidate);
            return widget && widget->isVisible()
                && (orientation() == Qt::Horizontal ? widget->geometry().left() > point.x()
                                                    : widget->geometry().top() > point.y());
        });
        before = next == items.cend() ? nullptr : *next;
    }
    // Clamps to the first movable place: with index 2, dropping over item 0 puts the item before
    // item 2. When index 2 is past the end, value() gives null, which appends.
    if (before && items.indexOf(before) < m_firstMoveableItemIndex)
        before = items.value(m_firstMoveableItemIndex);
    if (before == item)
        return;
    removeAction(item);
    insertAction(before, item);
    emit itemsReordered();
}

void BRTPreferenceToolbar::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying a toolbar item identifier are accepted, so no other drag reaches
    // dropEvent.
    if (m_customizable && event->mimeData()->hasFormat(ToolbarItemIdentifierPboardType))
        event->acceptProposedAction();
}

void BRTPreferenceToolbar::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_customizable && event->mimeData()->hasFormat(ToolbarItemIdentifierPboardType))
        event->acceptProposedAction();
}

void BRTPreferenceToolbar::dropEvent(QDropEvent *event)
{
    const QString identifier = QString::fromUtf8(event->mimeData()->data(ToolbarItemIdentifierPboardType));
    QAction *item = itemWithIdentifier(identifier);
    // An identifier the toolbar lacks goes to the factory; a null result means an unknown
    // identifier, and the drop is then ignored.
    if (!item && m_itemFactory)
        item = m_itemFactory(identifier);
    if (!m_customizable || !item)
        return;
    moveItemTo(item, event->position().toPoint());
    event->acceptProposedAction();
}
