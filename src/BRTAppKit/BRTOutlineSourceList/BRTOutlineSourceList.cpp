/*
 * Presents a client's data source as a Qt tree-based source list: top-level items are group rows,
 * and the visible rows are flattened into a cached table that maps row numbers to model nodes and
 * back. Every selection change goes through a filtering selection model that drops group rows and,
 * during mouse and key events, offers the whole proposed selection to the client delegate first.
 * The list paints each row itself: the selection bar, the disclosure triangle, the text through
 * the cell delegate, the icon and the badge, all in frames computed from the row table. The data
 * source supplies items, icons, badges and drag endings; the delegate answers policy questions and
 * receives notifications through observers registered in setDelegate. Shared flags tie the parts
 * together: m_userEventDepth marks user events, m_selectionFilterOff lets reloads bypass the
 * filter, and m_mouseTracking defers the "did change" notification to the mouse release.
 */
#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceList.h"
#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include "tabwright/platform/ApplicationMainWindow.h"
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTDeleteKey.h"
#include "tabwright/platform/DraggedTypes.h"
#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceListModel.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <cmath>
#include <utility>

using Node = BRTOutlineSourceListModel::Node;

// The default answer accepts the proposal unchanged, so without an overriding delegate only the
// list's own rules and the selection model's group-row filter shape the selection.
IndexSet BRTOutlineSourceListDelegate::sourceListSelectionIndexesForProposedSelection(BRTOutlineSourceList *,
                                                                                    const IndexSet &proposed)
{
    return proposed;
}

// Every selection of the list passes here: group rows are dropped, an empty
// request is ignored while empty selection is not allowed, and changes the
// user makes are first offered to the client as a proposal.
class BRTOutlineSourceListSelectionModel : public QItemSelectionModel
{
public:
    // Parented to the list, and keeps the list pointer to reach its row table, its flags and its
    // client questions.
    BRTOutlineSourceListSelectionModel(BRTOutlineSourceList *list, QAbstractItemModel *model)
        : QItemSelectionModel(model, list), m_list(list)
    {
    }

    // Turns a single index into a selection so that every path reaches the filter below; an
    // invalid index becomes an empty request, which may then be refused.
    void select(const QModelIndex &index, SelectionFlags command) override
    {
        select(index.isValid() ? QItemSelection(index, index) : QItemSelection(), command);
    }

    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        // Reloads and selectRowsDirectly turn the filter off, and NoUpdate changes nothing, so
        // both pass straight to the base class.
        if (m_list->m_selectionFilterOff || command == NoUpdate)
            return QItemSelectionModel::select(selection, command);
        // Indexes of another model, or under a collapsed parent, have no row and are left out.
        IndexSet requested;
        for (const QModelIndex &index : selection.indexes()) {
            const int row = m_list->rowForIndex(index);
            if (row >= 0)
                requested.addIndex(row);
        }
        // An empty request, such as a click on blank space with Clear, leaves the current
        // selection untouched when the list must always keep a selection.
        if (requested.isEmpty() && !m_list->allowsEmptySelection())
            return;
        // Group rows are removed from every request, whether it comes from code or from the user.
        IndexSet rows;
        for (qint64 row : requested) {
            if (!m_list->isGroupRow(int(row)))
                rows.addIndex(row);
        }
        // Only Select and Toggle commands during a key or mouse event become proposals; Deselect,
        // plain Clear and calls from code skip the client. Example: with rows {2,5} selected, a
        // Toggle of row 5 proposes {2}, a Toggle of row 3 proposes {2,3,5}.
        if (m_list->m_userEventDepth > 0 && (command & (Select | Toggle))) {
            // The whole selection the user asks for, as the client sees it.
            IndexSet proposed = (command & Clear) ? IndexSet() : m_list->selectedRowIndexes();
            if (command & Toggle) {
                for (qint64 row : rows) {
                    if (proposed.containsIndex(row))
                        proposed.removeIndex(row);
                    else
                        proposed.addIndex(row);
                }
            } else {
                proposed.addIndexes(rows);
            }
            // The list's own rule runs first, then the delegate may replace the proposal with any
            // rows it likes.
            IndexSet answer = m_list->outlineViewSelectionIndexesForProposedSelection(proposed);
            // A client answer that empties the selection is ignored when empty selection is not
            // allowed.
            if (answer.isEmpty() && !m_list->allowsEmptySelection())
                return;
            IndexSet kept;
            for (qint64 row : answer) {
                // The answer is checked again, because a client may return rows past the end or
                // group rows.
                if (row < m_list->numberOfRows() && !m_list->isGroupRow(int(row)))
                    kept.addIndex(row);
            }
            // The kept rows replace the whole selection, since the proposal already included the
            // rows that stay.
            return QItemSelectionModel::select(selectionOf(kept), ClearAndSelect | Rows);
        }
        // Outside user events the filtered rows are applied with the caller's own command.
        QItemSelectionModel::select(selectionOf(rows), command);
    }

    // Builds a selection of single-row ranges through the list's row table, so row numbers count
    // only visible rows.
    QItemSelection selectionOf(const IndexSet &rows) const
    {
        QItemSelection selection;
        for (qint64 row : rows) {
            const QModelIndex index = m_list->indexForRow(int(row));
            selection.select(index, index);
        }
        return selection;
    }

private:
    // The list this model filters for; it is not owned here.
    BRTOutlineSourceList *m_list;
};

namespace {

// Bold 11-pixel font for badge numbers; sizeOfBadgeAtRow measures with it too, so the measured
// width matches the drawn text.
QFont badgeFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    font.setPixelSize(11);
    return font;
}

// Same as the badge font but in capitals; the cell frame height of a group row is measured with
// it, and paint draws with it.
QFont groupFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    font.setPixelSize(11);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

// Draws a row's text (or the client's own cell) in the frame the list gives
// the row, and puts an editor in the same place.
class SourceListCell : public AnyLengthItemDelegate
{
public:
    explicit SourceListCell(BRTOutlineSourceList *list) : AnyLengthItemDelegate(list), m_list(list) {}

    // The cell rectangle is replaced by the list's own text frame, so drawing skips the
    // indentation, icon and badge areas Qt would include.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = m_list->rowForIndex(index);
        BRTSourceListItem item = m_list->itemAtRow(row);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.rect = m_list->frameOfCellAtColumnRow(0, row);
        const bool group = m_list->isGroupRow(row);
        if (group)
            cell.font = groupFont(cell.font);
        // A client's own cell draws the row with the adjusted option and returns here, so the
        // will-display hook and the default drawing apply only to this cell.
        QAbstractItemDelegate *dataCell = m_list->dataCellForItem(item);
        if (dataCell != this) {
            dataCell->paint(painter, cell, index);
            return;
        }
        if (BRTOutlineSourceListDelegate *client = m_list->delegate())
            client->sourceListWillDisplayCellForItem(m_list, cell, item);
        const bool selected = cell.state & QStyle::State_Selected;
        QColor colour = cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // Group titles keep the placeholder colour whatever their selection state.
        if (group)
            colour = cell.palette.color(QPalette::PlaceholderText);
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(colour);
        // The text is cut with an ellipsis at the right to fit the frame width, and drawn on one
        // line.
        const QString text = QFontMetrics(cell.font).elidedText(cell.text, Qt::ElideRight, cell.rect.width());
        painter->drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        // The height comes from the delegate for the item, or else the list's row height; the
        // natural width is kept. Example: a client height of 17.5 gives 18.
        const double height = m_list->outlineViewHeightOfRowByItem(m_list->sourceListModel()->itemOf(index));
        return {natural.width(), int(std::lround(height))};
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The editor lies over the same frame as the drawn text, not over the whole row.
        editor->setGeometry(m_list->frameOfCellAtColumnRow(0, m_list->rowForIndex(index)));
    }

    // A press decides whether the cell tracks the click: always in a selected
    // row, in another row when the client says so. A tracked press the cell
    // takes leaves the selection alone; its release goes to the same cell.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const int row = m_list->rowForIndex(index);
        BRTSourceListItem item = m_list->itemAtRow(row);
        QAbstractItemDelegate *dataCell = m_list->dataCellForItem(item);
        // Events other than press, double click and release, such as moves, are passed on without
        // a check.
        bool tracked = true;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // The decision is stored per delegate, so the release that follows can be matched to
            // this press.
            m_tracking = m_list->selectionModel()->isSelected(index)
                         || m_list->outlineViewShouldTrackCellForItem(dataCell, item);
            tracked = m_tracking;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The release takes and resets the flag, so a release whose press was not tracked is
            // not passed on, and a second release finds it false.
            tracked = std::exchange(m_tracking, false);
        }
        // Returning false lets the view handle the event itself, for example as a selection click.
        if (!tracked)
            return false;
        QStyleOptionViewItem cell = option;
        // The cell sees the list's text frame, as in paint, so hit-testing inside it matches the
        // drawing.
        cell.rect = m_list->frameOfCellAtColumnRow(0, row);
        if (dataCell == this)
            return QStyledItemDelegate::editorEvent(event, model, cell, index);
        return dataCell->editorEvent(event, model, cell, index);
    }

private:
    BRTOutlineSourceList *m_list;
    bool m_tracking = false;
};

} // namespace

BRTOutlineSourceList::BRTOutlineSourceList(QWidget *parent) : BRTOutlineViewExtension(parent)
{
    // The list serves as the base outline view's delegate, answering through its outlineView
    // methods below.
    BRTOutlineViewExtension::setDelegate(this);
    m_model = new BRTOutlineSourceListModel(this);
    // The model is set before the selection model, which is built on it.
    setModel(m_model);
    setSelectionModel(new BRTOutlineSourceListSelectionModel(this, m_model));
    setItemDelegate(new SourceListCell(this));
    header()->hide();
    // Indentation 14 sets both the triangle column width and the step per level in the text
    // frames.
    setIndentation(14);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(false);
    // The tree view never expands by itself on a click or key: those come to
    // the list's own entry points.
    setItemsExpandable(false);
    // Set again on each reload, depending on whether the delegate gives its own row heights.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts from the edit key or a click on an already selected row, never from a double
    // click.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // A drag of rows starts only when the data source writes the items.
    setDragEnabled(true);
    // Tree expansion signals are routed to itemExpansionChanged, which ignores those the list
    // causes itself.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) { itemExpansionChanged(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) { itemExpansionChanged(index, false); });
    // Model resets and selection changes are forwarded to the list's own handlers.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rowsChanged(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChangedByView(); });
}

BRTOutlineSourceList::~BRTOutlineSourceList()
{
    // The model and selection model outlive this part of the list.
    selectionModel()->disconnect(this);
    m_model->disconnect(this);
    m_dataSource = nullptr;
    // Removes every observer token of the current delegate; with a null delegate none are
    // registered again.
    setDelegate(nullptr);
}

// The data source is asked for its contents at once, through reloadData, so it must be ready to
// answer when set.
void BRTOutlineSourceList::setDataSource(BRTOutlineSourceListDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void BRTOutlineSourceList::setDelegate(BRTOutlineSourceListDelegate *delegate)
{
    // Tokens of the previous delegate are removed first, so no delegate is registered twice or
    // left registered after a change.
    for (NotificationCenter::ObserverToken token : m_delegateTokens)
        NotificationCenter::defaultCenter()->removeObserver(token);
    m_delegateTokens.clear();
    m_sourceListDelegate = delegate;
    // One observer is registered for each of these notifications the new delegate responds to.
    for (const QString &name : {BRTOutlineSourceListSelectionIsChanging, BRTOutlineSourceListSelectionDidChange,
                                BRTOutlineSourceListItemWillExpand, BRTOutlineSourceListItemDidExpand,
                                BRTOutlineSourceListItemWillCollapse, BRTOutlineSourceListItemDidCollapse,
                                BRTOutlineSourceListDeleteKeyPressedOnRows})
        registerDelegateToReceiveNotification(name);
}

void BRTOutlineSourceList::registerDelegateToReceiveNotification(const QString &name)
{
    // The raw delegate pointer is captured in each observer, which is why the tokens are removed
    // whenever the delegate changes.
    BRTOutlineSourceListDelegate *client = m_sourceListDelegate;
    if (!client || !client->respondsToNotification(name))
        return;
    using Handler = void (BRTOutlineSourceListDelegate::*)(const Notification &);
    // Maps each notification name to the delegate member that receives it; a name without an entry
    // gets no observer.
    static const QHash<QString, Handler> handlers = {
        {BRTOutlineSourceListSelectionIsChanging, &BRTOutlineSourceListDelegate::sourceListSelectionIsChanging},
        {BRTOutlineSourceListSelectionDidChange, &BRTOutlineSourceListDelegate::sourceListSelectionDidChange},
        {BRTOutlineSourceListItemWillExpand, &BRTOutlineSourceListDelegate::sourceListItemWillExpand},
        {BRTOutlineSourceListItemDidExpand, &BRTOutlineSourceListDelegate::sourceListItemDidExpand},
        {BRTOutlineSourceListItemWillCollapse, &BRTOutlineSourceListDelegate::sourceListItemWillCollapse},
        {BRTOutlineSourceListItemDidCollapse, &BRTOutlineSourceListDelegate::sourceListItemDidCollapse},
        {BRTOutlineSourceListDeleteKeyPressedOnRows, &BRTOutlineSourceListDelegate::sourceListDeleteKeyPressedOnRows},
    };
    const Handler handler = handlers.value(name);
    if (!handler)
        return;
    m_delegateTokens.push_back(NotificationCenter::defaultCenter()->addObserver(
        nullptr, name, this, [client, handler](const Notification &n) { (client->*handler)(n); }));
}

void BRTOutlineSourceList::post(const QString &name, const QVariantMap &userInfo)
{
    // The list posts as sender, so observers can tell which list a notification came from.
    NotificationCenter::defaultCenter()->postNotificationName(name, this, userInfo);
}

void BRTOutlineSourceList::registerForDraggedTypes(const QStringList &types)
{
    // Stored for the drag filter in carriesRegisteredType and passed to the model, which validates
    // drops with them.
    m_draggedTypes = types;
    m_model->setDraggedTypes(types);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void BRTOutlineSourceList::setIconSize(QSizeF size)
{
    // An icon taller than the row is shrunk to the row height, keeping its proportions. Example:
    // 32×32 with a row height of 20 becomes 20×20; 40×20 with 16 becomes 32×16. The row height at
    // the time of the call is used.
    if (size.height() > m_rowHeight)
        size = QSizeF(size.width() * m_rowHeight / size.height(), m_rowHeight);
    m_iconSize = size;
}

void BRTOutlineSourceList::setRowHeight(double height)
{
    m_rowHeight = height;
    // Relays out so the new height reaches sizeHint.
    doItemsLayout();
}

// ---- Reloading -------------------------------------------------------------

void BRTOutlineSourceList::reloadData()
{
    // The selection is kept as row numbers, not items, so after a reload the same positions are
    // reselected. Example: {3,7} with 5 rows after the reload keeps only {3}.
    const IndexSet selected = selectedRowIndexes();
    m_badgeSizes.clear();
    {
        // Signals are blocked so the reload's clearing of the selection posts no notification.
        QSignalBlocker quiet(selectionModel());
        m_model->reload();
    }
    BRTSourceListItem first = m_model->rowCount() > 0 ? m_model->itemOf(m_model->index(0, 0)) : nullptr;
    // Uniform heights stay on only when the delegate gives no height for the first item (nullptr
    // when there are no rows).
    setUniformRowHeights(!m_sourceListDelegate || !m_sourceListDelegate->sourceListHeightOfRowByItem(this, first));
    // Groups the delegate marks as always expanded are opened on every reload; this needs both a
    // data source and a delegate.
    if (m_dataSource && m_sourceListDelegate) {
        for (qint64 i = 0; i < numberOfGroups(); ++i) {
            BRTSourceListItem group = m_dataSource->sourceListChildOfItem(this, i, nullptr);
            if (group && isGroupAlwaysExpanded(group))
                expandItem(group);
        }
    }
    IndexSet kept;
    for (qint64 row : selected) {
        if (row < numberOfRows())
            kept.addIndex(row);
    }
    // The repaired rows are applied with the filter off; this change is not blocked, so it is
    // notified as usual.
    selectRowsDirectly(repairedSelection(kept));
}

// The rows kept over a reload, without a group row first: the nearest item
// above it takes its place (row 0 is always a group).
IndexSet BRTOutlineSourceList::repairedSelection(const IndexSet &kept) const
{
    // Only the first kept row is checked for being a group row.
    const int rows = numberOfRows();
    // An empty selection stays empty when allowed; otherwise the first non-group row is chosen, or
    // nothing when every row is a group.
    if (kept.isEmpty()) {
        if (m_allowsEmptySelection || rows == 0)
            return kept;
        for (int row = 0; row < rows; ++row) {
            if (!isGroupRow(row))
                return IndexSet(row);
        }
        return kept;
    }
    const int first = int(kept.firstIndex());
    if (!isGroupRow(first))
        return kept;
    // Walks upward from the group row to row 1. Example: kept {4,6} with row 4 a group and row 3
    // not gives {3} alone, dropping row 6. If no such row is found, the selection is emptied.
    for (int row = first; row >= 1; --row) {
        if (!isGroupRow(row))
            return IndexSet(row);
    }
    return IndexSet();
}

void BRTOutlineSourceList::selectRowsDirectly(const IndexSet &rows)
{
    // Turns the filter off so group rows, empty selections and client proposals are not applied to
    // these rows.
    m_selectionFilterOff = true;
    auto *model = static_cast<BRTOutlineSourceListSelectionModel *>(selectionModel());
    model->select(model->selectionOf(rows), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        model->setCurrentIndex(indexForRow(int(rows.firstIndex())), QItemSelectionModel::NoUpdate);
    m_selectionFilterOff = false;
}

// ---- Rows ------------------------------------------------------------------

void BRTOutlineSourceList::updateRows() const
{
    // The table is cached in mutable members until m_rowsValid is cleared, so repeated row lookups
    // cost nothing.
    if (m_rowsValid)
        return;
    m_rows.clear();
    m_rowOfNode.clear();
    // A depth-first walk in display order that descends only into expanded nodes. Example: group A
    // expanded with children a1, a2 and group B collapsed gives rows A, a1, a2, B as 0 to 3.
    std::vector<std::pair<QModelIndex, int>> pending; // parent, next child row
    pending.emplace_back(QModelIndex(), 0);
    while (!pending.empty()) {
        auto &[parent, next] = pending.back();
        if (next >= m_model->rowCount(parent)) {
            pending.pop_back();
            continue;
        }
        const QModelIndex index = m_model->index(next++, 0, parent);
        // Each node's internal pointer keys both directions of the mapping.
        m_rowOfNode.insert(index.internalPointer(), int(m_rows.size()));
        m_rows.push_back(index.internalPointer());
        if (isExpanded(index))
            pending.emplace_back(index, 0);
    }
    m_rowsValid = true;
}

int BRTOutlineSourceList::numberOfRows() const
{
    updateRows();
    return int(m_rows.size());
}

QModelIndex BRTOutlineSourceList::indexForRow(int row) const
{
    updateRows();
    // Negative or past-the-end rows give an invalid index.
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    auto *node = static_cast<Node *>(m_rows[size_t(row)]);
    return m_model->createIndexForNode(node);
}

int BRTOutlineSourceList::rowForIndex(const QModelIndex &index) const
{
    // Indexes of another model, or of nodes hidden under a collapsed parent, give -1.
    if (!index.isValid() || index.model() != m_model)
        return -1;
    updateRows();
    return m_rowOfNode.value(index.internalPointer(), -1);
}

BRTSourceListItem BRTOutlineSourceList::itemAtRow(int row) const
{
    return m_model->itemOf(indexForRow(row));
}

int BRTOutlineSourceList::rowForItem(BRTSourceListItem item) const
{
    updateRows();
    // A linear scan of visible rows; the first row with the item wins, and hidden items give -1.
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (static_cast<Node *>(m_rows[row])->item == item)
            return int(row);
    }
    return -1;
}

int BRTOutlineSourceList::levelForRow(int row) const
{
    updateRows();
    // The nesting level is read from the node; out-of-range rows give -1.
    return row < 0 || size_t(row) >= m_rows.size() ? -1 : static_cast<Node *>(m_rows[size_t(row)])->level;
}

bool BRTOutlineSourceList::isItemExpanded(BRTSourceListItem item) const
{
    return isExpanded(m_model->indexOfItem(item));
}

void BRTOutlineSourceList::expandItem(BRTSourceListItem item)
{
    setItemExpanded(m_model->indexOfItem(item), true);
}

void BRTOutlineSourceList::collapseItem(BRTSourceListItem item)
{
    setItemExpanded(m_model->indexOfItem(item), false);
}

void BRTOutlineSourceList::setItemExpanded(const QModelIndex &index, bool expanded)
{
    // Nothing happens for an invalid or foreign index, a node already in that state, or a node
    // without children.
    if (!index.isValid() || index.model() != m_model || isExpanded(index) == expanded || !m_model->hasChildren(index))
        return;
    BRTSourceListItem item = m_model->itemOf(index);
    // The list's and delegate's rules can refuse the change before any notification.
    if (!(expanded ? outlineViewShouldExpandItem(item) : outlineViewShouldCollapseItem(item)))
        return;
    // The will-notification's observers may change the model, so a persistent index checks that
    // the node still exists; if it is gone, nothing more happens.
    const QPersistentModelIndex kept(index);
    // The item travels in the notification under the "NSObject" key.
    const QVariantMap userInfo{{QStringLiteral("NSObject"), QVariant::fromValue(item)}};
    post(expanded ? BRTOutlineSourceListItemWillExpand : BRTOutlineSourceListItemWillCollapse, userInfo);
    if (!kept.isValid())
        return;
    if (expanded)
        m_model->rereadChildrenIfChanged(kept);
    // The flag keeps itemExpansionChanged from handling the signal setExpanded emits, which would
    // post the pair of notifications again.
    m_changingExpansion = true;
    setExpanded(kept, expanded);
    m_changingExpansion = false;
    // The row table changes with every expansion, so rows are recomputed before observers hear of
    // it.
    rowsChanged();
    post(expanded ? BRTOutlineSourceListItemDidExpand : BRTOutlineSourceListItemDidCollapse, userInfo);
}

// Only a change made past the list's entry points (a call of the tree view's
// own expand or collapse) arrives here: the rules are applied late, a
// refused change is undone before anyone hears of it, and both
// notifications follow the change.
void BRTOutlineSourceList::itemExpansionChanged(const QModelIndex &index, bool expanded)
{
    // Changes the list makes itself, including the undo below, are skipped here.
    if (m_guardingExpansion || m_changingExpansion)
        return;
    BRTSourceListItem item = m_model->itemOf(index);
    const bool allowed = expanded ? outlineViewShouldExpandItem(item) : outlineViewShouldCollapseItem(item);
    if (!allowed) {
        m_guardingExpansion = true;
        // Undoing emits the opposite signal, which the guard flag stops from coming back through
        // here.
        setExpanded(index, !expanded);
        m_guardingExpansion = false;
        return;
    }
    // The rows are brought up to date before observers hear of the change.
    rowsChanged();
    const QVariantMap userInfo{{QStringLiteral("NSObject"), QVariant::fromValue(item)}};
    post(expanded ? BRTOutlineSourceListItemWillExpand : BRTOutlineSourceListItemWillCollapse, userInfo);
    post(expanded ? BRTOutlineSourceListItemDidExpand : BRTOutlineSourceListItemDidCollapse, userInfo);
}

// ---- Selection -------------------------------------------------------------

IndexSet BRTOutlineSourceList::selectedRowIndexes() const
{
    IndexSet rows;
    // Selected rows hidden under a collapsed parent have no row and are left out.
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex &index : selected) {
        const int row = rowForIndex(index);
        if (row >= 0)
            rows.addIndex(row);
    }
    return rows;
}

void BRTOutlineSourceList::selectRowIndexesByExtendingSelection(const IndexSet &rows, bool extend)
{
    auto *model = static_cast<BRTOutlineSourceListSelectionModel *>(selectionModel());
    IndexSet shown;
    for (qint64 row : rows) {
        // Rows past the end are dropped; the rest go through the filter, which removes group rows
        // and, outside user events, asks the client nothing.
        if (row < numberOfRows())
            shown.addIndex(row);
    }
    model->select(model->selectionOf(shown), (extend ? QItemSelectionModel::Select
                                                     : QItemSelectionModel::ClearAndSelect)
                                                 | QItemSelectionModel::Rows);
}

void BRTOutlineSourceList::selectionChangedByView()
{
    // During a mouse press, each change posts IsChanging and is remembered, and DidChange waits
    // for the release; at other times DidChange is posted at once.
    if (m_mouseTracking) {
        m_selectionChangedWhileTracking = true;
        post(BRTOutlineSourceListSelectionIsChanging);
    } else {
        post(BRTOutlineSourceListSelectionDidChange);
    }
}

// ---- Answers ---------------------------------------------------------------

qint64 BRTOutlineSourceList::numberOfGroups() const
{
    // The number of children of the root (nullptr) item according to the data source; 0 without
    // one.
    return m_dataSource ? m_dataSource->sourceListNumberOfChildrenOfItem(const_cast<BRTOutlineSourceList *>(this),
                                                                         nullptr)
                        : 0;
}

bool BRTOutlineSourceList::isGroupItem(BRTSourceListItem item) const
{
    // Group items are exactly the top-level items of the model.
    return m_model->isTopLevelItem(item);
}

bool BRTOutlineSourceList::isGroupAlwaysExpanded(BRTSourceListItem item) const
{
    // Only group items can be always expanded, and only when the delegate says so.
    return m_sourceListDelegate && isGroupItem(item)
           && m_sourceListDelegate->sourceListIsGroupAlwaysExpanded(const_cast<BRTOutlineSourceList *>(this), item);
}

bool BRTOutlineSourceList::itemHasBadge(BRTSourceListItem item) const
{
    return m_dataSource && m_dataSource->sourceListItemHasBadge(const_cast<BRTOutlineSourceList *>(this), item);
}

qint64 BRTOutlineSourceList::badgeValueForItem(BRTSourceListItem item) const
{
    // NotFound marks items without a badge.
    if (!itemHasBadge(item))
        return NotFound;
    return m_dataSource->sourceListBadgeValueForItem(const_cast<BRTOutlineSourceList *>(this), item);
}

bool BRTOutlineSourceList::outlineViewShouldSelectItem(BRTSourceListItem item) const
{
    // Group items are never selectable; other items are selectable unless the delegate refuses.
    if (isGroupItem(item))
        return false;
    return !m_sourceListDelegate
           || m_sourceListDelegate->sourceListShouldSelectItem(const_cast<BRTOutlineSourceList *>(this), item);
}

bool BRTOutlineSourceList::outlineViewShouldEditItem(BRTSourceListItem item) const
{
    // Group items are never editable; other items are editable unless the delegate refuses.
    if (isGroupItem(item))
        return false;
    return !m_sourceListDelegate
           || m_sourceListDelegate->sourceListShouldEditItem(const_cast<BRTOutlineSourceList *>(this), item);
}

bool BRTOutlineSourceList::outlineViewShouldTrackCellForItem(QAbstractItemDelegate *cell, BRTSourceListItem item) const
{
    // Without a delegate, only cells in selected rows track clicks.
    return m_sourceListDelegate
           && m_sourceListDelegate->sourceListShouldTrackCellForItem(const_cast<BRTOutlineSourceList *>(this), cell,
                                                                     item);
}

QAbstractItemDelegate *BRTOutlineSourceList::dataCellForItem(BRTSourceListItem item) const
{
    // A cell returned by the delegate draws and handles that item; otherwise the list's own cell
    // does, which SourceListCell recognises by comparing with itself.
    if (m_sourceListDelegate) {
        if (QAbstractItemDelegate *own =
                m_sourceListDelegate->sourceListDataCellForItem(const_cast<BRTOutlineSourceList *>(this), item))
            return own;
    }
    return itemDelegate();
}

bool BRTOutlineSourceList::outlineViewShouldExpandItem(BRTSourceListItem item) const
{
    // Expansion is allowed unless a delegate refuses it.
    return !m_sourceListDelegate
           || m_sourceListDelegate->sourceListShouldExpandItem(const_cast<BRTOutlineSourceList *>(this), item);
}

bool BRTOutlineSourceList::outlineViewShouldCollapseItem(BRTSourceListItem item) const
{
    // Always-expanded groups refuse to collapse before the delegate is asked.
    if (isGroupAlwaysExpanded(item))
        return false;
    return !m_sourceListDelegate
           || m_sourceListDelegate->sourceListShouldCollapseItem(const_cast<BRTOutlineSourceList *>(this), item);
}

// Until something is selected, a proposal that starts on a group row
// selects nothing.
IndexSet BRTOutlineSourceList::outlineViewSelectionIndexesForProposedSelection(const IndexSet &proposed) const
{
    // Example: with nothing selected, a proposal whose lowest row is the group row 0 becomes
    // empty, which the selection model then refuses when empty selection is not allowed.
    if (selectedRowIndexes().isEmpty() && !proposed.isEmpty() && isGroupRow(int(proposed.firstIndex())))
        return IndexSet();
    if (!m_sourceListDelegate)
        return proposed;
    return m_sourceListDelegate->sourceListSelectionIndexesForProposedSelection(
        const_cast<BRTOutlineSourceList *>(this), proposed);
}

double BRTOutlineSourceList::outlineViewHeightOfRowByItem(BRTSourceListItem item) const
{
    if (m_sourceListDelegate) {
        // A delegate answer with a value wins; an empty answer falls back to the list's row
        // height.
        if (auto height = m_sourceListDelegate->sourceListHeightOfRowByItem(const_cast<BRTOutlineSourceList *>(this),
                                                                            item))
            return *height;
    }
    return m_rowHeight;
}

BRTSourceListItem BRTOutlineSourceList::outlineViewItemForPersistentObject(const QVariant &object) const
{
    // Persistent objects pass through to the data source; without one, the result is nullptr or an
    // empty variant.
    return m_dataSource ? m_dataSource->sourceListItemForPersistentObject(const_cast<BRTOutlineSourceList *>(this),
                                                                          object)
                        : nullptr;
}

QVariant BRTOutlineSourceList::outlineViewPersistentObjectForItem(BRTSourceListItem item) const
{
    return m_dataSource ? m_dataSource->sourceListPersistentObjectForItem(const_cast<BRTOutlineSourceList *>(this),
                                                                          item)
                        : QVariant();
}

QMenu *BRTOutlineSourceList::menuForEvent(const QPoint &viewportPosition)
{
    if (m_sourceListDelegate) {
        // The delegate is offered the item under the pointer, and a null menu from it falls back
        // to the base view's menu.
        const QModelIndex index = indexAt(viewportPosition);
        if (QMenu *menu = m_sourceListDelegate->sourceListMenuForEventItem(this, viewportPosition,
                                                                          m_model->itemOf(index)))
            return menu;
    }
    return BRTOutlineViewExtension::menuForEvent(viewportPosition);
}

// ---- Geometry --------------------------------------------------------------

QRect BRTOutlineSourceList::rectOfRow(int row) const
{
    const QRect item = visualRect(indexForRow(row));
    // The row spans the viewport's full width at the item's height; a row without a visual
    // rectangle gives an empty one.
    return item.isValid() ? QRect(0, item.y(), viewport()->width(), item.height()) : QRect();
}

QRect BRTOutlineSourceList::frameOfCellAtColumnRow(int, int row) const
{
    const QModelIndex index = indexForRow(row);
    if (!index.isValid())
        return {};
    BRTSourceListItem item = m_model->itemOf(index);
    const QRect r = rectOfRow(row);
    const bool group = isGroupRow(row);
    // The frame is one text line high, centred one pixel below the row's middle.
    const int h = QFontMetrics(group ? groupFont(font()) : font()).height();
    auto *self = const_cast<BRTOutlineSourceList *>(this);
    if (group) {
        // Always-expanded groups have no triangle, so their title starts at 7; other groups keep
        // Qt's item position.
        const int x = isGroupAlwaysExpanded(item) ? 7 : visualRect(index).x();
        return QRect(x, r.center().y() + 1 - h / 2, r.width() - x, h);
    }
    // Example: at level 1 with indentation 14 and a 16-wide icon, x is 14 + 18 + 16 + 4 = 52; with
    // a 22-wide badge in a 200-wide row the width is 200 − 27 − 52 = 121.
    double x = levelForRow(row) * indentation() + 18;
    if (m_dataSource && m_dataSource->sourceListItemHasIcon(self, item))
        x += m_iconSize.width() + 4;
    const int badge = itemHasBadge(item) ? sizeOfBadgeAtRow(row).width() : 0;
    const int left = int(std::lround(x));
    return QRect(left, r.center().y() + 1 - h / 2, r.width() - (badge + 5) - left, h);
}

QRect BRTOutlineSourceList::frameOfOutlineCellAtRow(int row) const
{
    const QModelIndex index = indexForRow(row);
    // Rows without children and always-expanded groups have no triangle, and get an empty
    // rectangle.
    if (!index.isValid() || !m_model->hasChildren(index) || isGroupAlwaysExpanded(m_model->itemOf(index)))
        return {};
    const QRect r = rectOfRow(row);
    // A square-ish column one indentation wide at the row's level. Example: level 1 with
    // indentation 14 covers x 14 to 27.
    return QRect(levelForRow(row) * indentation(), r.y(), indentation(), r.height());
}

QRect BRTOutlineSourceList::iconRectOfRow(int row) const
{
    const QRect cell = frameOfCellAtColumnRow(0, row);
    // The icon sits 2 pixels left of the text frame, centred on the same line. Example: text at x
    // 52 with a 16-wide icon puts it at x 34.
    const double y = cell.center().y() + 1 - m_iconSize.height() / 2;
    return QRectF(cell.x() - m_iconSize.width() - 2, y, m_iconSize.width(), m_iconSize.height()).toRect();
}

QSize BRTOutlineSourceList::sizeOfBadgeAtRow(int row) const
{
    BRTSourceListItem item = itemAtRow(row);
    if (!item || !itemHasBadge(item))
        return {};
    const qint64 value = badgeValueForItem(item);
    // Sizes are cached by badge value and cleared on reload, so rows with equal values share one
    // measurement.
    auto it = m_badgeSizes.find(value);
    if (it == m_badgeSizes.end()) {
        const int text = QFontMetrics(badgeFont(font())).horizontalAdvance(QString::number(value));
        // Ten pixels of padding around the text, never narrower than 22 and always 14 high.
        // Example: a 30-wide number gives 40×14, a 5-wide one 22×14.
        it = m_badgeSizes.insert(value, QSize(qMax(text + 10, 22), 14));
    }
    return *it;
}

// ---- Drawing ---------------------------------------------------------------

// The list paints its rows itself: the selection across the whole row in
// the colour that says whether the list has the keyboard, the disclosure
// triangle, the text (through the cell delegate), the icon and the badge.
void BRTOutlineSourceList::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const int row = rowForIndex(index);
    // Indexes without a row, such as those hidden under a collapsed parent, draw nothing.
    if (row < 0)
        return;
    const QRect r = rectOfRow(row);
    QStyleOptionViewItem cell = option;
    cell.rect = r;
    // The selected state is taken from the selection model and set explicitly, not trusted from
    // the option.
    const bool selected = selectionModel()->isSelected(index);
    if (selected) {
        // The selection is filled across the whole row width before anything else is drawn over
        // it.
        painter->fillRect(r, selectionColour(row));
        cell.state |= QStyle::State_Selected;
    } else {
        cell.state &= ~QStyle::State_Selected;
    }
    const QRect triangle = frameOfOutlineCellAtRow(row);
    if (!triangle.isEmpty()) {
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = triangle;
        // The style's branch indicator is drawn as a node with children, opened when expanded.
        branch.state = QStyle::State_Item | QStyle::State_Children;
        if (isExpanded(index))
            branch.state |= QStyle::State_Open;
        if (selected)
            branch.state |= QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);
    }
    itemDelegateForIndex(index)->paint(painter, cell, index);
    // Group rows never show an icon.
    if (!isGroupRow(row))
        drawIconOfRow(*painter, row);
    const QSize badge = sizeOfBadgeAtRow(row);
    if (!badge.isEmpty()) {
        // The badge is right-aligned 5 pixels from the row's right edge and centred vertically.
        drawBadgeForRowInRect(*painter, row,
                              QRect(r.right() + 1 - badge.width() - 5, r.center().y() + 1 - badge.height() / 2,
                                    badge.width(), badge.height()));
    }
}

// The list has its window's keyboard, whether or not the window is active,
// or the row is the one being edited.
bool BRTOutlineSourceList::isRowFocused(int row) const
{
    // The current index must match the row, so only the edited row counts while an editor is open.
    return window()->focusWidget() == this || (state() == EditingState && currentIndex() == indexForRow(row));
}

// A selected row and its badge's text share this colour. They are grey only
// while the application has no main window shown, not whenever another of
// its windows is the active one.
QColor BRTOutlineSourceList::selectionColour(int row) const
{
    if (!ApplicationMainWindow::isMainWindowVisible())
        return QColor(170, 170, 170);
    if (isRowFocused(row))
        return palette().color(QPalette::Active, QPalette::Highlight);
    return QColor(153, 169, 203);
}

// Smaller pictures are drawn at their own size in the middle of the icon
// box, others scaled into it.
void BRTOutlineSourceList::drawIconOfRow(QPainter &painter, int row) const
{
    auto *self = const_cast<BRTOutlineSourceList *>(this);
    BRTSourceListItem item = itemAtRow(row);
    if (!m_dataSource || !m_dataSource->sourceListItemHasIcon(self, item))
        return;
    const QImage icon = m_dataSource->sourceListIconForItem(self, item);
    if (icon.isNull())
        return;
    const QRect box = iconRectOfRow(row);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Either side smaller than the box means no scaling. Example: a 12×12 picture in a 16×16 box
    // is drawn at offset (2,2).
    if (icon.width() < box.width() || icon.height() < box.height()) {
        const QPoint at(box.x() + (box.width() - icon.width()) / 2, box.y() + (box.height() - icon.height()) / 2);
        painter.drawImage(at, icon);
    } else {
        painter.drawImage(box, icon);
    }
    painter.restore();
}

void BRTOutlineSourceList::drawBadgeForRowInRect(QPainter &painter, int row, const QRect &rect) const
{
    auto *self = const_cast<BRTOutlineSourceList *>(this);
    BRTSourceListItem item = itemAtRow(row);
    const bool mainWindowVisible = ApplicationMainWindow::isMainWindowVisible();
    QColor fill = Qt::white;
    QColor text = Qt::white;
    // A selected row's badge is white with its text in the row's selection colour, so the badge
    // reads as cut out of the bar.
    if (selectionModel()->isSelected(indexForRow(row))) {
        text = selectionColour(row);
    } else if (mainWindowVisible) {
        const QColor clientFill = m_dataSource ? m_dataSource->sourceListBadgeBackgroundColorForItem(self, item) : QColor();
        const QColor clientText = m_dataSource ? m_dataSource->sourceListBadgeTextColorForItem(self, item) : QColor();
        // Client colours are used when valid, otherwise the defaults.
        fill = clientFill.isValid() ? clientFill : QColor(152, 168, 202);
        text = clientText.isValid() ? clientText : QColor(Qt::white);
    } else {
        // Without a main window shown, unselected badges are grey with white text.
        fill = QColor(180, 180, 180);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of 7 on a 14-high badge makes its ends fully round.
    painter.drawRoundedRect(QRectF(rect), 7, 7);
    painter.setFont(badgeFont(font()));
    painter.setPen(text);
    painter.drawText(rect, Qt::AlignCenter, QString::number(badgeValueForItem(item)));
    painter.restore();
}

// ---- Events ----------------------------------------------------------------

bool BRTOutlineSourceList::event(QEvent *event)
{
    // Leaves Ctrl+A to the window's Select All, which then is not the list's.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        event->ignore();
        // Ignoring the override lets the shortcut reach the window's action instead of the view.
        return false;
    }
    return BRTOutlineViewExtension::event(event);
}

void BRTOutlineSourceList::keyPressEvent(QKeyEvent *event)
{
    // A Select All that still arrives as a key press is passed on rather than handled by the tree.
    if (event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    const IndexSet selected = selectedRowIndexes();
    if (!selected.isEmpty()) {
        // The forward Delete key goes on to the tree's own empty handler.
        if (BRTDeleteKey::isBackwardDeleteKey(*event)) {
            // The selected row numbers travel under the "rows" key for the delegate.
            post(BRTOutlineSourceListDeleteKeyPressedOnRows, {{QStringLiteral("rows"), QVariant::fromValue(selected)}});
            event->accept();
            return;
        }
        const bool up = event->key() == Qt::Key_Up;
        // Up and Down with one selected row and no Shift skip group rows. Example: rows 0 and 2
        // are groups; Down from 1 selects 3, and Up from 1 finds no row and changes nothing.
        if ((up || event->key() == Qt::Key_Down) && selected.count() == 1
            && !(event->modifiers() & Qt::ShiftModifier)) {
            const int step = up ? -1 : 1;
            int row = int(selected.firstIndex()) + step;
            while (row >= 0 && row < numberOfRows() && isGroupRow(row))
                row += step;
            if (row >= 0 && row < numberOfRows()) {
                // Selects only: the rows do not scroll to it.
                selectRowIndexesByExtendingSelection(IndexSet(row), false);
                const bool scrolls = hasAutoScroll();
                setAutoScroll(false);
                selectionModel()->setCurrentIndex(indexForRow(row), QItemSelectionModel::NoUpdate);
                setAutoScroll(scrolls);
            }
            // The key is consumed even when no row can be reached.
            event->accept();
            return;
        }
    }
    // Other keys count as user events, so their selection changes become proposals for the client.
    ++m_userEventDepth;
    BRTOutlineViewExtension::keyPressEvent(event);
    --m_userEventDepth;
}

void BRTOutlineSourceList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int row = rowForIndex(index);
    // A press on a disclosure triangle only expands or collapses; a row that
    // may not be selected leaves the selection alone.
    const int triangleRow = event->button() == Qt::LeftButton ? rowOfTriangleAt(at) : -1;
    if (triangleRow >= 0) {
        const QModelIndex pressed = indexForRow(triangleRow);
        // Goes through setItemExpanded, so the rules and notifications apply to a click too.
        setItemExpanded(pressed, !isExpanded(pressed));
        event->accept();
        return;
    }
    // Presses on rows the model does not mark selectable are consumed, leaving selection and
    // current row alone.
    if (row >= 0 && !(m_model->flags(index) & Qt::ItemIsSelectable)) {
        event->accept();
        return;
    }
    // Only the primary button tracks; another pressed meanwhile leaves its tracking alone.
    if (event->button() == Qt::LeftButton) {
        m_mouseTracking = true;
        // Each left press starts a fresh tracking, forgetting changes from an earlier one.
        m_selectionChangedWhileTracking = false;
    }
    // The base press changes the selection inside a user event, so it becomes a proposal.
    ++m_userEventDepth;
    BRTOutlineViewExtension::mousePressEvent(event);
    --m_userEventDepth;
}

// Each press of a double click on a triangle turns it again.
void BRTOutlineSourceList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rowOfTriangleAt(event->position().toPoint()) >= 0) {
        // Treated as a press, so the triangle toggles again instead of the base view handling a
        // double click.
        mousePressEvent(event);
        return;
    }
    BRTOutlineViewExtension::mouseDoubleClickEvent(event);
}

int BRTOutlineSourceList::rowOfTriangleAt(const QPoint &point) const
{
    const int row = rowForIndex(indexAt(point));
    // The point must lie in the row's triangle column, not just anywhere in the row.
    return row >= 0 && frameOfOutlineCellAtRow(row).contains(point) ? row : -1;
}

void BRTOutlineSourceList::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging the selection with the mouse also counts as a user event.
    ++m_userEventDepth;
    BRTOutlineViewExtension::mouseMoveEvent(event);
    --m_userEventDepth;
}

void BRTOutlineSourceList::mouseReleaseEvent(QMouseEvent *event)
{
    // The base release may still change the selection, which counts as the user's too.
    ++m_userEventDepth;
    BRTOutlineViewExtension::mouseReleaseEvent(event);
    --m_userEventDepth;
    // Only the release of the button that began the tracking ends it.
    if (event->button() != Qt::LeftButton)
        return;
    // IsChanging was already posted for each change; a single DidChange closes a press that
    // changed anything.
    const bool changed = m_mouseTracking && m_selectionChangedWhileTracking;
    m_mouseTracking = false;
    m_selectionChangedWhileTracking = false;
    if (changed)
        post(BRTOutlineSourceListSelectionDidChange);
}

bool BRTOutlineSourceList::carriesRegisteredType(const QMimeData *data) const
{
    // Drags are accepted only when they carry one of the types given to registerForDraggedTypes.
    return DraggedTypes::carriesAnyOf(data, m_draggedTypes);
}

template<class Event, class Handle>
void BRTOutlineSourceList::validateDrag(Event *event, Handle handle)
{
    // Drags without a registered type are refused before the base view sees them.
    if (!carriesRegisteredType(event->mimeData())) {
        event->ignore();
        return;
    }
    // Kept so dragLeaveEvent can tell the data source which drag ended.
    m_draggedData = const_cast<QMimeData *>(event->mimeData());
    // The model's last action is cleared first, so a result from an earlier event is not reused.
    m_model->forgetValidatedAction();
    handle(event);
    // When the model validated an action, the event carries that action rather than the one Qt
    // proposed.
    if (event->isAccepted() && m_model->lastValidatedAction() != Qt::IgnoreAction)
        event->setDropAction(m_model->lastValidatedAction());
}

void BRTOutlineSourceList::dragEnterEvent(QDragEnterEvent *event)
{
    validateDrag(event, [this](QDragEnterEvent *e) { BRTOutlineViewExtension::dragEnterEvent(e); });
}

void BRTOutlineSourceList::dragMoveEvent(QDragMoveEvent *event)
{
    validateDrag(event, [this](QDragMoveEvent *e) { BRTOutlineViewExtension::dragMoveEvent(e); });
}

// A drag that ends over the list without a drop (cancelled, or let go where
// nothing was accepted) leaves it with the pointer still over its rows; one
// that moves away leaves it from outside. Only the first is the drag's end.
void BRTOutlineSourceList::dragLeaveEvent(QDragLeaveEvent *event)
{
    BRTOutlineViewExtension::dragLeaveEvent(event);
    // The data is taken and cleared here; being held by a QPointer, it reads as null if the drag
    // data was deleted meanwhile.
    const QPointer<QMimeData> data = std::exchange(m_draggedData, nullptr);
    // Only a leave with the pointer still inside the viewport counts as the drag's end.
    if (m_dataSource && viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos())))
        m_dataSource->sourceListDraggingEnded(this, data);
}

// The client hears that the drag it accepted or refused is over.
void BRTOutlineSourceList::dropEvent(QDropEvent *event)
{
    // Cleared before the base handles the drop, so no leave after the drop reports it again.
    m_draggedData = nullptr;
    BRTOutlineViewExtension::dropEvent(event);
    // The data source hears of the end with the dropped data whether or not the drop was accepted.
    if (m_dataSource)
        m_dataSource->sourceListDraggingEnded(this, event->mimeData());
}
