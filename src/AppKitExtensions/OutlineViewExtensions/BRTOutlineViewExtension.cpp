/*
 * Extends a tree view so that selection, keys, context menus and drags are answered in terms of
 * whole items (column 0 of each row) and passed on to an optional delegate. The base delegate's
 * hooks do nothing and return no menu. Selected items are reduced to one index per shown row,
 * ordered by their row paths from the top of the model. Each event handler lets the plain view act
 * first or instead, and calls a delegate hook only when the delegate reports that it responds to
 * it.
 */
#include "tabwright/AppKitExtensions/OutlineViewExtensions/BRTOutlineViewExtension.h"

#include "tabwright/AppKitExtensions/TableViewExtensions/BRTDeleteKey.h"
#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include <QContextMenuEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

// Default hook: no menu, so the view shows none.
QMenu *BRTOutlineViewExtensionDelegate::outlineViewMenuForTableColumnItem(BRTOutlineViewExtension *, int,
                                                                         const QModelIndex &)
{
    return nullptr;
}

void BRTOutlineViewExtensionDelegate::outlineViewDidReceiveDelete(BRTOutlineViewExtension *, QKeyEvent *) {}
void BRTOutlineViewExtensionDelegate::outlineViewDraggingExited(BRTOutlineViewExtension *, QDragLeaveEvent *) {}
void BRTOutlineViewExtensionDelegate::outlineViewConcludeDragOperation(BRTOutlineViewExtension *, QDropEvent *) {}

namespace {

// The rows leading from the top of the model to `index`; comparing two such
// paths orders items as the tree shows them, top to bottom.
std::vector<int> rowPath(QModelIndex index)
{
    // Collected child to root, then reversed. For example, row 2 under top-level row 1 gives {1,
    // 2}. Comparing paths puts {1} before {1, 2} before {2}, so a parent comes before its
    // children.
    std::vector<int> path;
    for (; index.isValid(); index = index.parent())
        path.push_back(index.row());
    std::reverse(path.begin(), path.end());
    return path;
}

void sortTopToBottom(QModelIndexList &items)
{
    // Each path is built once, before sorting, not again in every comparison.
    std::vector<std::pair<std::vector<int>, QModelIndex>> keyed;
    keyed.reserve(items.size());
    for (const QModelIndex &item : std::as_const(items))
        keyed.emplace_back(rowPath(item), item);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i] = keyed[size_t(i)].second;
}

} // namespace

BRTOutlineViewExtension::BRTOutlineViewExtension(QWidget *parent)
    : QTreeView(parent)
{
    setItemDelegate(new AnyLengthItemDelegate(this));
}

bool BRTOutlineViewExtension::isItemShown(const QModelIndex &item) const
{
    // Indexes from another model, or invalid ones, are never shown.
    if (!item.isValid() || item.model() != model())
        return false;
    const QModelIndex root = rootIndex();
    QModelIndex child = item.siblingAtColumn(0);
    // Walks up from the item's row. It fails on the first hidden row or collapsed ancestor, and
    // succeeds on reaching the view's root.
    for (QModelIndex parent = child.parent();; child = parent, parent = parent.parent()) {
        if (isRowHidden(child.row(), parent))
            return false;
        if (parent == root)
            return true;
        // An invalid parent here means the top of the model was reached without passing the root,
        // so the item lies outside the shown subtree.
        if (!parent.isValid() || !isExpanded(parent))
            return false;
    }
}

QModelIndexList BRTOutlineViewExtension::allSelectedItems() const
{
    // With no selection model, the answer is an empty list.
    QModelIndexList rows;
    if (!selectionModel())
        return rows;
    QSet<QModelIndex> seen;
    // selectedIndexes() gives one index per selected cell. A row with three selected columns
    // becomes one column-0 entry after deduplication.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const QModelIndex row = index.siblingAtColumn(0);
        if (!seen.contains(row) && isItemShown(row)) {
            seen.insert(row);
            rows.append(row);
        }
    }
    sortTopToBottom(rows);
    return rows;
}

QModelIndex BRTOutlineViewExtension::selectedItem() const
{
    const QModelIndexList rows = allSelectedItems();
    if (rows.isEmpty())
        return {};
    const QModelIndex current = currentIndex().siblingAtColumn(0);
    // Prefers the current item when it is selected; otherwise takes the lowest selected item.
    return rows.contains(current) ? current : rows.last();
}

void BRTOutlineViewExtension::selectItemsByExtendingSelection(const QModelIndexList &items, bool extend)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    // Items that are not shown are dropped, and each kept item selects its whole row.
    for (const QModelIndex &item : items) {
        if (isItemShown(item))
            selection.select(item.siblingAtColumn(0), item.siblingAtColumn(0));
    }
    const QItemSelectionModel::SelectionFlags command =
        extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    // Without extend, the old selection is replaced, so an empty list clears it.
    selectionModel()->select(selection, command | QItemSelectionModel::Rows);
}

QMenu *BRTOutlineViewExtension::menuForEvent(const QPoint &viewportPosition)
{
    const int column = columnAt(viewportPosition.x());
    const QModelIndex index = indexAt(viewportPosition);
    // A negative column means the point lies right of every column.
    if (column < 0 || !index.isValid())
        return nullptr;
    if (!m_delegate || !m_delegate->respondsToOutlineViewMenuForTableColumnItem())
        return nullptr;
    return m_delegate->outlineViewMenuForTableColumnItem(this, column, index.siblingAtColumn(0));
}

void BRTOutlineViewExtension::outlineViewDidReceiveDelete(BRTOutlineViewExtension *, QKeyEvent *) {}

void BRTOutlineViewExtension::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Consumed in every case, so the arrows never move the selection.
        event->accept();
        const QModelIndexList rows = allSelectedItems();
        // Acts only on a single selected item that has children. Right expands it, and left
        // collapses it only when it is expanded.
        if (rows.size() != 1 || !model() || !model()->hasChildren(rows.first()))
            return;
        if (event->key() == Qt::Key_Right)
            expandItemByUser(rows.first());
        else if (isExpanded(rows.first()))
            collapseItemByUser(rows.first());
        return;
    }
    default:
        // The delete key goes to the delegate only when the delegate responds to it; otherwise the
        // key falls through to the plain view's handling.
        if (BRTDeleteKey::isDeleteKey(*event) && m_delegate && m_delegate->respondsToOutlineViewDidReceiveDelete()) {
            m_delegate->outlineViewDidReceiveDelete(this, event);
            event->accept();
            return;
        }
        // The handling of a plain item view, as a table has it: the tree's
        // own keys ("+", "-", "*") expand nothing here.
        QAbstractItemView::keyPressEvent(event);
    }
}

void BRTOutlineViewExtension::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even without a menu: no menu of the view or of its parents
    // stands in for the delegate's.
    event->accept();
    if (QMenu *menu = menuForEvent(event->pos()))
        menu->exec(event->globalPos());
}

void BRTOutlineViewExtension::dragLeaveEvent(QDragLeaveEvent *event)
{
    // The view handles the drag first and the delegate is told afterwards.
    QTreeView::dragLeaveEvent(event);
    if (m_delegate && m_delegate->respondsToOutlineViewDraggingExited())
        m_delegate->outlineViewDraggingExited(this, event);
}

void BRTOutlineViewExtension::dropEvent(QDropEvent *event)
{
    // The drop is performed by the view before the delegate concludes the operation.
    QTreeView::dropEvent(event);
    if (m_delegate && m_delegate->respondsToOutlineViewConcludeDragOperation())
        m_delegate->outlineViewConcludeDragOperation(this, event);
}

void BRTOutlineViewExtension::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint);
    // Return ends editing where it is (the delegate then submits rather than
    // moving on); the tree takes the keyboard back so arrows work at once.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        setFocus(Qt::OtherFocusReason);
}
