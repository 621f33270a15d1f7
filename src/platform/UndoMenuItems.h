// Keeps an Edit menu's Undo and Redo items in step with one undo manager:
// titles ("Undo Paste"), enabled state and the standard keys; triggering an
// item undoes or redoes. With no manager both items are disabled. The actions
// belong to the caller; the manager may be switched (to the active document's)
// or destroyed at any time.
#pragma once

#include "tabwright/platform/UndoManager.h"

#include <QObject>
#include <QPointer>

class QAction;

namespace tabwright {


class UndoMenuItems : public QObject
{
    Q_OBJECT
public:
    UndoMenuItems(QAction *undoItem, QAction *redoItem, QObject *parent = nullptr);

    UndoManager *undoManager() const { return m_manager; }
    void setUndoManager(UndoManager *manager);

private:
    void update();

    QPointer<QAction> m_undoItem;
    QPointer<QAction> m_redoItem;
    QPointer<UndoManager> m_manager;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_destroyedConnection;
};

} // namespace tabwright
