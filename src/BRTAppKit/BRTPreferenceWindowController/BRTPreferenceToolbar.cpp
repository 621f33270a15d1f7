#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceToolbar.h"

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIconView.h"

#include <QDragEnterEvent>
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
    m_selectable->setExclusive(true);
}

QAction *BRTPreferenceToolbar::itemWithIdentifier(const QString &identifier) const
{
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
    if (QAction *action = itemWithIdentifier(identifier))
        action->setChecked(true);
}

void BRTPreferenceToolbar::setAllowsUserCustomization(bool customizable)
{
    m_customizable = customizable;
    setAcceptDrops(customizable);
}

void BRTPreferenceToolbar::dragEnterEvent(QDragEnterEvent *event)
{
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
    if (!item && m_itemFactory)
        item = m_itemFactory(identifier);
    if (!m_customizable || !item)
        return;
    QAction *before = actionAt(event->position().toPoint());
    if (before == item)
        return;
    removeAction(item);
    insertAction(before, item);
    event->acceptProposedAction();
    emit itemsReordered();
}
