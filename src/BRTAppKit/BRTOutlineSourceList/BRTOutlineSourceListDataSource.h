// What a source list asks its client. Items are the client's own objects,
// passed as opaque pointers; null stands for the top level. The four pure
// methods are always asked; every other one has a default that stands for
// "not implemented" (no badge, no icon, no menu, ...).
//
// Files promised to a drop target have no counterpart on this desktop, so a
// data source cannot offer them.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QColor>
#include <QImage>
#include <QVariant>

#include <optional>

class BRTOutlineSourceList;
class QAbstractItemDelegate;
class QMenu;
class QMimeData;
class QStyleOptionViewItem;
namespace tabwright { struct Notification; }
namespace tabwright { class IndexSet; }

using BRTSourceListItem = void *;

class BRTOutlineSourceListDataSource
{
public:
    virtual ~BRTOutlineSourceListDataSource() = default;

    virtual qint64 sourceListNumberOfChildrenOfItem(BRTOutlineSourceList *list, BRTSourceListItem item) = 0;
    virtual BRTSourceListItem sourceListChildOfItem(BRTOutlineSourceList *list, qint64 index,
                                                    BRTSourceListItem item) = 0;
    virtual QVariant sourceListObjectValueForItem(BRTOutlineSourceList *list, BRTSourceListItem item) = 0;
    virtual bool sourceListIsItemExpandable(BRTOutlineSourceList *list, BRTSourceListItem item) = 0;

    virtual void sourceListSetObjectValueForItem(BRTOutlineSourceList *, const QVariant &, BRTSourceListItem) {}
    virtual bool sourceListItemHasBadge(BRTOutlineSourceList *, BRTSourceListItem) { return false; }
    virtual qint64 sourceListBadgeValueForItem(BRTOutlineSourceList *, BRTSourceListItem) { return tabwright::NotFound; }
    // An invalid colour stands for none: the list's own colour applies.
    virtual QColor sourceListBadgeTextColorForItem(BRTOutlineSourceList *, BRTSourceListItem) { return {}; }
    virtual QColor sourceListBadgeBackgroundColorForItem(BRTOutlineSourceList *, BRTSourceListItem) { return {}; }
    virtual bool sourceListItemHasIcon(BRTOutlineSourceList *, BRTSourceListItem) { return false; }
    virtual QImage sourceListIconForItem(BRTOutlineSourceList *, BRTSourceListItem) { return {}; }
    virtual BRTSourceListItem sourceListItemForPersistentObject(BRTOutlineSourceList *, const QVariant &)
    {
        return nullptr;
    }
    virtual QVariant sourceListPersistentObjectForItem(BRTOutlineSourceList *, BRTSourceListItem) { return {}; }

    // Dragging: the items write themselves into `data`; false refuses the drag.
    virtual bool sourceListWriteItemsToPasteboard(BRTOutlineSourceList *, const QList<BRTSourceListItem> &,
                                                  QMimeData *)
    {
        return false;
    }
    virtual void sourceListDraggingEnded(BRTOutlineSourceList *, const QMimeData *) {}
    // A drop on `item` (null: the top level) at `childIndex` (-1: onto the item).
    virtual Qt::DropAction sourceListValidateDrop(BRTOutlineSourceList *, const QMimeData *, BRTSourceListItem,
                                                  int)
    {
        return Qt::IgnoreAction;
    }
    virtual bool sourceListAcceptDrop(BRTOutlineSourceList *, const QMimeData *, BRTSourceListItem, int)
    {
        return false;
    }
};

// What a source list asks its client delegate, and the notifications the
// delegate is subscribed to: for each name that respondsToNotification()
// accepts, the list calls the matching handler whenever it posts that name.
class BRTOutlineSourceListDelegate
{
public:
    virtual ~BRTOutlineSourceListDelegate() = default;

    virtual bool sourceListIsGroupAlwaysExpanded(BRTOutlineSourceList *, BRTSourceListItem) { return false; }
    // The menu for a right click at `viewportPosition` on `item` (null outside
    // the rows); null leaves the list without a menu. The delegate keeps it.
    virtual QMenu *sourceListMenuForEventItem(BRTOutlineSourceList *, const QPoint &, BRTSourceListItem)
    {
        return nullptr;
    }
    virtual bool sourceListShouldExpandItem(BRTOutlineSourceList *, BRTSourceListItem) { return true; }
    virtual bool sourceListShouldCollapseItem(BRTOutlineSourceList *, BRTSourceListItem) { return true; }
    // A painter of the item's row of its own; null keeps the list's.
    virtual QAbstractItemDelegate *sourceListDataCellForItem(BRTOutlineSourceList *, BRTSourceListItem)
    {
        return nullptr;
    }
    // May change how the row's text is drawn just before it is.
    virtual void sourceListWillDisplayCellForItem(BRTOutlineSourceList *, QStyleOptionViewItem &, BRTSourceListItem)
    {
    }
    virtual bool sourceListShouldSelectItem(BRTOutlineSourceList *, BRTSourceListItem) { return true; }
    virtual tabwright::IndexSet sourceListSelectionIndexesForProposedSelection(BRTOutlineSourceList *, const tabwright::IndexSet &proposed);
    virtual bool sourceListShouldEditItem(BRTOutlineSourceList *, BRTSourceListItem) { return true; }
    // Whether a click on the cell of a row that is not selected goes to the
    // cell first (a check box in it may take the click) instead of only
    // selecting the row. `cell` is the row's painter: the delegate's own
    // cell for the item, else the list's. A selected row's cell always
    // sees its clicks.
    virtual bool sourceListShouldTrackCellForItem(BRTOutlineSourceList *, QAbstractItemDelegate *, BRTSourceListItem)
    {
        return false;
    }
    virtual std::optional<double> sourceListHeightOfRowByItem(BRTOutlineSourceList *, BRTSourceListItem)
    {
        return {};
    }

    virtual bool respondsToNotification(const QString &) const { return false; }
    virtual void sourceListSelectionIsChanging(const tabwright::Notification &) {}
    virtual void sourceListSelectionDidChange(const tabwright::Notification &) {}
    virtual void sourceListItemWillExpand(const tabwright::Notification &) {}
    virtual void sourceListItemDidExpand(const tabwright::Notification &) {}
    virtual void sourceListItemWillCollapse(const tabwright::Notification &) {}
    virtual void sourceListItemDidCollapse(const tabwright::Notification &) {}
    virtual void sourceListDeleteKeyPressedOnRows(const tabwright::Notification &) {}
};
