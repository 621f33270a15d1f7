/*
 * Binds two caller-owned actions to whichever undo manager is current. Triggering an action calls
 * undo or redo, and update() rewrites both items' enabled state and titles whenever the manager
 * signals stateChanged or is replaced.
 */
#include "tabwright/platform/UndoMenuItems.h"

#include "tabwright/platform/UndoManager.h"

#include <QAction>
#include <QKeySequence>

namespace tabwright {

UndoMenuItems::UndoMenuItems(QAction *undoItem, QAction *redoItem, QObject *parent)
    : QObject(parent)
    , m_undoItem(undoItem)
    , m_redoItem(redoItem)
{
    m_undoItem->setShortcut(QKeySequence::Undo);
    m_redoItem->setShortcut(QKeySequence::Redo);
    // Checked again at trigger time instead of relying only on the enabled state; with no manager
    // nothing happens.
    connect(m_undoItem, &QAction::triggered, this, [this] {
        if (m_manager && m_manager->canUndo())
            m_manager->undo();
    });
    connect(m_redoItem, &QAction::triggered, this, [this] {
        if (m_manager && m_manager->canRedo())
            m_manager->redo();
    });
    update();
}

void UndoMenuItems::setUndoManager(UndoManager *manager)
{
    // The old connections go first, so a previous manager's signals no longer reach this object.
    // When the manager is destroyed it is cleared through this same method, which disables both
    // items.
    disconnect(m_stateConnection);
    disconnect(m_destroyedConnection);
    m_manager = manager;
    if (manager) {
        m_stateConnection = connect(manager, &UndoManager::stateChanged, this, &UndoMenuItems::update);
        m_destroyedConnection = connect(manager, &QObject::destroyed, this, [this] { setUndoManager(nullptr); });
    }
    update();
}

void UndoMenuItems::update()
{
    const bool canUndo = m_manager && m_manager->canUndo();
    const bool canRedo = m_manager && m_manager->canRedo();
    if (m_undoItem) {
        m_undoItem->setEnabled(canUndo);
        // When undo is not possible the title is the plain one, not a name left over from an
        // earlier step.
        m_undoItem->setText(canUndo ? m_manager->undoMenuItemTitle()
                                    : UndoManager::undoMenuTitleForUndoActionName({}));
    }
    if (m_redoItem) {
        m_redoItem->setEnabled(canRedo);
        m_redoItem->setText(canRedo ? m_manager->redoMenuItemTitle()
                                    : UndoManager::redoMenuTitleForUndoActionName({}));
    }
}

} // namespace tabwright
