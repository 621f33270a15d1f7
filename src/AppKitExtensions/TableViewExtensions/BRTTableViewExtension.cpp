/*
 * Hands Backspace and forward Delete to a delegate that takes them; other keys, and every key when
 * no delegate takes them, go to QTableView.
 */
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtension.h"

#include "tabwright/AppKitExtensions/TableViewExtensions/BRTDeleteKey.h"

#include <QKeyEvent>

BRTTableViewExtension::BRTTableViewExtension(QWidget *parent)
    : QTableView(parent)
{
}

void BRTTableViewExtension::keyPressEvent(QKeyEvent *event)
{
    if (BRTDeleteKey::isDeleteKey(*event) && m_delegate
        && m_delegate->respondsToTableViewDidReceiveDeleteEvent()) {
        m_delegate->tableViewDidReceiveDeleteEvent(this, event);
        // Accepted, so the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
