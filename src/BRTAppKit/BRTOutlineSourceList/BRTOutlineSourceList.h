// The navigation column of a window: a tree whose top-level items are group
// rows (section headers that are never selected or edited) and whose other
// rows may show a 16 x 16 icon before their text and a number badge at their
// right end. The list is its own tree delegate: it applies the source-list
// rules itself and asks its client data source and delegate (not owned) for
// everything else. Selection, expansion and the Delete keys are posted as
// notifications with the list as sender, to which the client delegate is
// subscribed for each one it handles.
//
// Rows are counted as shown, top to bottom, from 0; row 0 is always a group.
// Reloading keeps the selected row numbers, as the rows may be the same items
// again, and then makes sure no group row stays selected.
#pragma once

#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceListDataSource.h"
#include "tabwright/AppKitExtensions/OutlineViewExtensions/BRTOutlineViewExtension.h"
#include "tabwright/platform/IndexSet.h"
#include "tabwright/platform/NotificationCenter.h"

#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <vector>

class BRTOutlineSourceListModel;

inline const QString BRTOutlineSourceListSelectionIsChanging = QStringLiteral("BRTOutlineSourceListSelectionIsChanging");
inline const QString BRTOutlineSourceListSelectionDidChange = QStringLiteral("BRTOutlineSourceListSelectionDidChange");
inline const QString BRTOutlineSourceListItemWillExpand = QStringLiteral("BRTOutlineSourceListItemWillExpand");
inline const QString BRTOutlineSourceListItemDidExpand = QStringLiteral("BRTOutlineSourceListItemDidExpand");
inline const QString BRTOutlineSourceListItemWillCollapse = QStringLiteral("BRTOutlineSourceListItemWillCollapse");
inline const QString BRTOutlineSourceListItemDidCollapse = QStringLiteral("BRTOutlineSourceListItemDidCollapse");
inline const QString BRTOutlineSourceListDeleteKeyPressedOnRows =
    QStringLiteral("BRTOutlineSourceListDeleteKeyPressedOnRows");

class BRTOutlineSourceList : public BRTOutlineViewExtension
{
    Q_OBJECT
public:
    explicit BRTOutlineSourceList(QWidget *parent = nullptr);
    ~BRTOutlineSourceList() override;

    BRTOutlineSourceListDataSource *dataSource() const { return m_dataSource; }
    // Stores the client data source and reloads.
    void setDataSource(BRTOutlineSourceListDataSource *dataSource);
    BRTOutlineSourceListDelegate *delegate() const { return m_sourceListDelegate; }
    // Unsubscribes the previous client delegate and subscribes the new one.
    void setDelegate(BRTOutlineSourceListDelegate *delegate);
    void registerDelegateToReceiveNotification(const QString &name);

    // Drags of rows start when the data source writes the dragged items;
    // drops are taken once the types they may carry are registered (a drag
    // carrying none of them is refused before the data source hears of it).
    void registerForDraggedTypes(const QStringList &types);
    const QStringList &registeredDraggedTypes() const { return m_draggedTypes; }

    QSizeF iconSize() const { return m_iconSize; }
    // An icon taller than a row is scaled down to the row height.
    void setIconSize(QSizeF size);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }

    void reloadData();

    qint64 numberOfGroups() const;
    bool isGroupItem(BRTSourceListItem item) const;
    bool isGroupAlwaysExpanded(BRTSourceListItem item) const;
    bool itemHasBadge(BRTSourceListItem item) const;
    qint64 badgeValueForItem(BRTSourceListItem item) const;
    QSize sizeOfBadgeAtRow(int row) const;
    void drawBadgeForRowInRect(QPainter &painter, int row, const QRect &rect) const;

    int numberOfRows() const;
    BRTSourceListItem itemAtRow(int row) const;
    int rowForItem(BRTSourceListItem item) const;
    int levelForRow(int row) const;
    bool isGroupRow(int row) const { return levelForRow(row) == 0; }
    QModelIndex indexForRow(int row) const;
    int rowForIndex(const QModelIndex &index) const;
    bool isItemExpanded(BRTSourceListItem item) const;
    // The list's entry points for expanding and collapsing, which clicks on
    // a disclosure triangle and the keyboard use too: the rules are asked,
    // "will" is posted while the item has not changed yet (a client may fill
    // its children then), the children are read, and "did" follows.
    void expandItem(BRTSourceListItem item);
    void collapseItem(BRTSourceListItem item);
    void expandItemByUser(const QModelIndex &index) override { setItemExpanded(index, true); }
    void collapseItemByUser(const QModelIndex &index) override { setItemExpanded(index, false); }

    tabwright::IndexSet selectedRowIndexes() const;
    // Drops group rows from the request; an empty request is ignored while
    // empty selection is not allowed.
    void selectRowIndexesByExtendingSelection(const tabwright::IndexSet &rows, bool extend);

    // Geometry, in the viewport: the row, the text of the row (after the
    // indentation and icon, before the badge), the disclosure triangle
    // (empty for a group that is always expanded).
    QRect rectOfRow(int row) const;
    QRect frameOfCellAtColumnRow(int column, int row) const;
    QRect frameOfOutlineCellAtRow(int row) const;
    QRect iconRectOfRow(int row) const;

    // The tree delegate's answers, from the source-list rules and the client.
    bool outlineViewShouldSelectItem(BRTSourceListItem item) const;
    bool outlineViewShouldEditItem(BRTSourceListItem item) const;
    bool outlineViewShouldTrackCellForItem(QAbstractItemDelegate *cell, BRTSourceListItem item) const;
    // The cell that draws and tracks the item's row: the client delegate's
    // own, else the list's.
    QAbstractItemDelegate *dataCellForItem(BRTSourceListItem item) const;
    bool outlineViewShouldExpandItem(BRTSourceListItem item) const;
    bool outlineViewShouldCollapseItem(BRTSourceListItem item) const;
    tabwright::IndexSet outlineViewSelectionIndexesForProposedSelection(const tabwright::IndexSet &proposed) const;
    double outlineViewHeightOfRowByItem(BRTSourceListItem item) const;
    BRTSourceListItem outlineViewItemForPersistentObject(const QVariant &object) const;
    QVariant outlineViewPersistentObjectForItem(BRTSourceListItem item) const;

    QMenu *menuForEvent(const QPoint &viewportPosition) override;

    BRTOutlineSourceListModel *sourceListModel() const { return m_model; }

public slots:
    // Never selects the list's rows: Select All belongs to the next handler.
    void selectAll() override {}

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class BRTOutlineSourceListSelectionModel;
    void post(const QString &name, const QVariantMap &userInfo = {});
    void setItemExpanded(const QModelIndex &index, bool expanded);
    void itemExpansionChanged(const QModelIndex &index, bool expanded);
    // The row whose disclosure triangle holds the viewport point, or -1.
    int rowOfTriangleAt(const QPoint &point) const;
    void selectionChangedByView();
    tabwright::IndexSet repairedSelection(const tabwright::IndexSet &kept) const;
    void selectRowsDirectly(const tabwright::IndexSet &rows);
    void drawIconOfRow(QPainter &painter, int row) const;
    bool carriesRegisteredType(const QMimeData *data) const;
    // Lets the tree view place the drop, then answers the data source's
    // drag operation for it.
    template<class Event, class Handle>
    void validateDrag(Event *event, Handle handle);
    bool isRowFocused(int row) const;
    QColor selectionColour(int row) const;
    void rowsChanged() { m_rowsValid = false; }
    void updateRows() const;

    BRTOutlineSourceListModel *m_model = nullptr;
    BRTOutlineSourceListDataSource *m_dataSource = nullptr;
    BRTOutlineSourceListDelegate *m_sourceListDelegate = nullptr;
    std::vector<tabwright::NotificationCenter::ObserverToken> m_delegateTokens;
    QSizeF m_iconSize{16, 16};
    double m_rowHeight = 22;
    bool m_allowsEmptySelection = true;

    // Shown rows: the model nodes top to bottom; rebuilt after a reload or
    // an expansion change.
    mutable std::vector<void *> m_rows;
    mutable QHash<const void *, int> m_rowOfNode;
    mutable bool m_rowsValid = false;
    mutable QHash<qint64, QSize> m_badgeSizes;

    int m_userEventDepth = 0;      // inside a mouse or key event: selections are proposals
    bool m_selectionFilterOff = false;
    bool m_guardingExpansion = false;
    bool m_changingExpansion = false; // inside setItemExpanded
    bool m_mouseTracking = false;
    bool m_selectionChangedWhileTracking = false;
    QStringList m_draggedTypes;
    // What the drag over the list carries, while it is over the list.
    QPointer<QMimeData> m_draggedData;
};

// A tree view of the library that adds nothing to the shared tree behaviour.
class BRTOutlineView : public BRTOutlineViewExtension
{
    Q_OBJECT
public:
    using BRTOutlineViewExtension::BRTOutlineViewExtension;
};
