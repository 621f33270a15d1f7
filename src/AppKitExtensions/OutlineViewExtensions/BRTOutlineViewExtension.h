// The tree view every tree of the project derives from. Left and Right
// collapse and expand the single selected item instead of moving, the Delete
// keys go to the delegate, context menus come only from the delegate, Return
// ends editing in place and leaves the tree focused, and the delegate hears
// of drags that leave or drop. An item is the index of a row's first column;
// an invalid index stands for "no item". The delegate is not owned.
#pragma once

#include <QModelIndex>
#include <QModelIndexList>
#include <QTreeView>

class QContextMenuEvent;
class QDragLeaveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class BRTOutlineViewExtension;

// What an outline view's delegate may implement. Every method is optional:
// the view asks `respondsTo...()` first and calls the method only on a true
// answer.
class BRTOutlineViewExtensionDelegate
{
public:
    virtual ~BRTOutlineViewExtensionDelegate() = default;

    // The context menu for a click on `item` in `tableColumn` (a logical
    // column), or null for none. The delegate keeps the menu.
    virtual bool respondsToOutlineViewMenuForTableColumnItem() const { return false; }
    virtual QMenu *outlineViewMenuForTableColumnItem(BRTOutlineViewExtension *outlineView, int tableColumn,
                                                     const QModelIndex &item);

    // Handles a Delete key pressed in the view; the view does nothing more.
    virtual bool respondsToOutlineViewDidReceiveDelete() const { return false; }
    virtual void outlineViewDidReceiveDelete(BRTOutlineViewExtension *outlineView, QKeyEvent *event);

    // Told after the view's own handling of a drag leaving it.
    virtual bool respondsToOutlineViewDraggingExited() const { return false; }
    virtual void outlineViewDraggingExited(BRTOutlineViewExtension *outlineView, QDragLeaveEvent *event);

    // Told after the view's own handling of a drop.
    virtual bool respondsToOutlineViewConcludeDragOperation() const { return false; }
    virtual void outlineViewConcludeDragOperation(BRTOutlineViewExtension *outlineView, QDropEvent *event);
};

// The view answers the Delete question itself with nothing, so that a view
// that is its own delegate swallows the Delete keys.
class BRTOutlineViewExtension : public QTreeView, public BRTOutlineViewExtensionDelegate
{
    Q_OBJECT

public:
    explicit BRTOutlineViewExtension(QWidget *parent = nullptr);

    BRTOutlineViewExtensionDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTOutlineViewExtensionDelegate *delegate) { m_delegate = delegate; }

    // The item of the selected row (the current one when several are
    // selected and it is among them, else the last in view order), or an
    // invalid index without a selection.
    QModelIndex selectedItem() const;
    // The items (first-column indexes) of all selected rows that are shown,
    // top to bottom.
    QModelIndexList allSelectedItems() const;
    // Selects the rows of the given items that are shown; items under a
    // collapsed parent or hidden are ignored. Without `extend` the previous
    // selection goes, so an empty list clears it.
    void selectItemsByExtendingSelection(const QModelIndexList &items, bool extend);

    // The context menu for a click at `viewportPosition`: null outside every
    // row or column, and null unless the delegate supplies menus.
    virtual QMenu *menuForEvent(const QPoint &viewportPosition);

    bool respondsToOutlineViewDidReceiveDelete() const override { return true; }
    void outlineViewDidReceiveDelete(BRTOutlineViewExtension *outlineView, QKeyEvent *event) override;

    // Whether `item` is on screen when scrolled to: a valid row of the model
    // whose ancestors are all expanded and none of which is hidden.
    bool isItemShown(const QModelIndex &item) const;

    // Where the arrow keys' expanding and collapsing end; a view with rules
    // of its own for expansion takes them over.
    virtual void expandItemByUser(const QModelIndex &item) { expand(item); }
    virtual void collapseItemByUser(const QModelIndex &item) { collapse(item); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    BRTOutlineViewExtensionDelegate *m_delegate = nullptr;
};
