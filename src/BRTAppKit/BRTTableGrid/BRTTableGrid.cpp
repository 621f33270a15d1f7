/*
 * Places a column header strip, a row header strip and a scrolling content view in the grid's own
 * units, and stands between them and the data source and delegate. Column widths are cached per
 * index, and a lazily resynced layout turns widths and row counts into positions. Points convert
 * between grid and content coordinates through the header sizes and the scroll offset. The grid
 * holds the column and row selections, lets the delegate rewrite them, and posts a notification to
 * which the delegate's callbacks are subscribed. It paints only the header backgrounds, focus ring
 * and outline, and the strips and content view draw over them. Counts and content size follow the
 * data source only after reloadData.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridHeaderView.h"
#include "tabwright/platform/DraggedTypes.h"
#include "tabwright/platform/Gradient.h"
#include "tabwright/platform/SystemColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QMimeData>
#include <QStyle>
#include <QVariantAnimation>

using namespace tabwright;

using namespace BRTTableGridGeometry;

BRTTableGrid::BRTTableGrid(QWidget *parent) : QWidget(parent)
{
    // Strong focus accepts both tab and click focus, and the input method attribute lets composed
    // text reach the grid.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_columnHeaderView = new BRTTableGridHeaderView(this, BRTTableGridColumnHeaderOrientation);
    m_rowHeaderView = new BRTTableGridHeaderView(this, BRTTableGridRowHeaderOrientation);
    m_contentView = new BRTTableGridContentView(this);
    // Subviews are placed first so that the content view's viewport has its real size when the
    // frame is sized from it.
    layoutSubviews();
    m_contentView->setFrameSize(QSizeF(m_contentView->viewport()->size()));
    // Both selections start as empty sets rather than null, because selectedCellRange and
    // anchorCell dereference them.
    setSelectedColumnIndexes(makeTableGridIndexes(IndexSet()));
    setSelectedRowIndexes(makeTableGridIndexes(IndexSet()));
    // The anchor defaults to the first selected column and row.
    setStickyColumnRow(BRTTableGridLeftEdge, BRTTableGridTopEdge);
    // A grid made in code takes its own moves without further set-up.
    registerForDraggedTypes({});
}

BRTTableGrid::~BRTTableGrid()
{
    // Removing the subscriptions stops the lambdas, which hold the raw delegate pointer, from
    // running after the grid is gone.
    for (NotificationCenter::ObserverToken token : m_delegateObservers)
        NotificationCenter::defaultCenter()->removeObserver(token);
}

// The strips and the cell area lie in the grid's own units (see scale()).
void BRTTableGrid::layoutSubviews()
{
    // A grid narrower than the row header, or shorter than the column header, gives zero-sized
    // strips instead of negative ones.
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    const double w = std::max(0.0, bounds.width() - RowHeaderWidth);
    const double h = std::max(0.0, bounds.height() - ColumnHeaderHeight);
    const auto place = [this](QWidget *view, const QRectF &frame) {
        // Frames are computed in drawing units and converted to widget geometry here.
        view->setGeometry(BRTNSViewExtension::rectToFrame(*this, frame));
    };
    place(m_columnHeaderView, QRectF(RowHeaderWidth, 0, w, ColumnHeaderHeight));
    place(m_rowHeaderView, QRectF(0, ColumnHeaderHeight, RowHeaderWidth, h));
    place(m_contentView, QRectF(RowHeaderWidth, ColumnHeaderHeight, w, h));
}

void BRTTableGrid::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void BRTTableGrid::registerForDraggedTypes(const QStringList &types)
{
    m_draggedTypes = types;
    // The grid's own column and row move types are always appended to whatever list the caller
    // passes.
    m_draggedTypes << BRTTableGridColumnDataType << BRTTableGridRowDataType;
    setAcceptDrops(true);
}

bool BRTTableGrid::carriesRegisteredType(const QMimeData *data) const
{
    return DraggedTypes::carriesAnyOf(data, m_draggedTypes);
}

void BRTTableGrid::setDelegate(BRTTableGridDelegate *delegate)
{
    // Passing the current delegate keeps its subscriptions. Otherwise every old observer goes
    // first, so a replaced delegate is never called again.
    if (delegate == m_delegate)
        return;
    NotificationCenter *centre = NotificationCenter::defaultCenter();
    for (NotificationCenter::ObserverToken token : m_delegateObservers)
        centre->removeObserver(token);
    m_delegateObservers.clear();
    m_delegate = delegate;
    if (!delegate)
        return;
    // Observers are registered against this grid pointer, the same object that setSelection posts
    // with.
    const void *object = this;
    // Only callbacks the delegate answers are subscribed. The captured pointer must stay valid
    // until setDelegate replaces it or the grid is destroyed.
    if (delegate->respondsToTableGridDidChangeSelection())
        m_delegateObservers.push_back(centre->addObserver(
            nullptr, BRTTableGridDidChangeSelectionNotification, object,
            [delegate](const Notification &note) { delegate->tableGridDidChangeSelection(note); }));
    if (delegate->respondsToTableGridDidMoveColumns())
        m_delegateObservers.push_back(centre->addObserver(
            nullptr, BRTTableGridDidMoveColumnsNotification, object,
            [delegate](const Notification &note) { delegate->tableGridDidMoveColumns(note); }));
    if (delegate->respondsToTableGridDidMoveRows())
        m_delegateObservers.push_back(centre->addObserver(
            nullptr, BRTTableGridDidMoveRowsNotification, object,
            [delegate](const Notification &note) { delegate->tableGridDidMoveRows(note); }));
}

// Reloading and widths

void BRTTableGrid::setNumberOfColumns(qint64 columns)
{
    // Negative counts become 0. The layout picks up the new count lazily in layout().
    m_numberOfColumns = std::max<qint64>(0, columns);
}

// The layout follows the column count at its first use after a change, so
// the widths of columns counted anew are asked for only then.
const BRTTableGridLayout &BRTTableGrid::layout() const
{
    // m_layout is rebuilt inside a const method; only a count mismatch triggers it.
    if (m_layout.numberOfColumns() != m_numberOfColumns)
        m_layout.setNumberOfColumns(m_numberOfColumns, [this](qint64 column) { return widthForColumn(column); });
    return m_layout;
}

void BRTTableGrid::setNumberOfRows(qint64 rows)
{
    m_numberOfRows = std::max<qint64>(0, rows);
    // Rows go to the layout at once, since they need no per-row question.
    m_layout.setNumberOfRows(m_numberOfRows);
}

void BRTTableGrid::reloadData()
{
    setNumberOfColumns(m_dataSource && m_dataSource->respondsToNumberOfColumnsInTableGrid()
                           ? m_dataSource->numberOfColumnsInTableGrid(this)
                           : 0);
    setNumberOfRows(m_dataSource && m_dataSource->respondsToNumberOfRowsInTableGrid()
                        ? m_dataSource->numberOfRowsInTableGrid(this)
                        : 0);
    // Every column's width is asked (or taken from the cache) here.
    m_layout.setNumberOfColumns(0, {});
    // This layout() call does the rebuild; the content view is then sized to all the cells.
    m_contentView->setFrameSize(QSizeF(layout().cellsWidth(), layout().cellsHeight()));
    m_columnHeaderView->update();
    m_rowHeaderView->update();
    update();
}

float BRTTableGrid::widthForColumn(qint64 column) const
{
    const auto cached = m_columnWidths.constFind(column);
    return cached != m_columnWidths.constEnd() ? *cached : setWidthForColumn(column);
}

float BRTTableGrid::setWidthForColumn(qint64 column) const
{
    // The default width is returned without caching it, so it is asked for again each time. Widths
    // that the data source answers are cached per column index.
    if (!m_dataSource || !m_dataSource->respondsToTableGridSetWidthForColumn())
        return DefaultColumnWidth;
    const float width = m_dataSource->tableGridSetWidthForColumn(const_cast<BRTTableGrid *>(this), column);
    m_columnWidths.insert(column, width);
    return width;
}

// The cell area and the header widen by the change of the column's width
// (not by the asked distance), so the cell area always ends at the last cell.
void BRTTableGrid::resizeColumnWithIndexWithDistance(qint64 column, float distance)
{
    if (column < 0 || column >= m_numberOfColumns)
        return;
    // Brings the layout up to the current column count before setColumnWidth edits it.
    layout();
    const float oldWidth = widthForColumn(column);
    // For example, an old width of 80 with a distance of -100 gives MinimumColumnWidth. The cell
    // area then changes by MinimumColumnWidth - 80, not by -100.
    const float newWidth = std::max(oldWidth + distance, MinimumColumnWidth);
    m_columnWidths.insert(column, newWidth);
    m_layout.setColumnWidth(column, newWidth);
    const QSizeF size = m_contentView->frameSize();
    m_contentView->setFrameSize(QSizeF(size.width() + double(newWidth - oldWidth), size.height()));
    m_columnHeaderView->update();
}

// Geometry

QPointF BRTTableGrid::scrollOffset() const
{
    // The offset is the scroll bars' values, which are in content units.
    return QPointF(m_contentView->horizontalScrollBar()->value(), m_contentView->verticalScrollBar()->value());
}

QPointF BRTTableGrid::gridPointFromContent(QPointF point) const
{
    // For example, content point (100, 40) with offset (30, 0) maps to (RowHeaderWidth + 70,
    // ColumnHeaderHeight + 40).
    return point + QPointF(RowHeaderWidth, ColumnHeaderHeight) - scrollOffset();
}

QPointF BRTTableGrid::contentPointFromGrid(QPointF point) const
{
    return point - QPointF(RowHeaderWidth, ColumnHeaderHeight) + scrollOffset();
}

QRectF BRTTableGrid::frameOfCellAtColumnRow(qint64 column, qint64 row) const
{
    const QRectF frame = m_contentView->frameOfCellAtColumnRow(column, row);
    return QRectF(gridPointFromContent(frame.topLeft()), frame.size());
}

QRectF BRTTableGrid::rectOfColumn(qint64 column) const
{
    const QRectF rect = m_contentView->rectOfColumn(column);
    const double gridHeight = BRTNSViewExtension::drawingRect(*this).height();
    // The column rectangle spans its header plus its cells. When taller than the grid it is
    // capped, and a visible horizontal scroll bar's height, in grid units, is taken off so the
    // column stops above the bar.
    double height = rect.height() + ColumnHeaderHeight;
    if (height > gridHeight) {
        height = gridHeight;
        const QScrollBar *scroller = m_contentView->horizontalScrollBar();
        if (scroller->isVisible())
            height -= BRTNSViewExtension::pointFromFrame(*this, QPointF(0, scroller->height())).y();
    }
    // The y-coordinate starts at 0 so that the column header is included.
    return QRectF(gridPointFromContent(rect.topLeft()).x(), 0, rect.width(), height);
}

QRectF BRTTableGrid::rectOfRow(qint64 row) const
{
    const QRectF rect = m_contentView->rectOfRow(row);
    // The x-coordinate starts at 0 and the width grows by the row header, so the row's header is
    // included.
    return QRectF(0, gridPointFromContent(rect.topLeft()).y(), rect.width() + RowHeaderWidth, rect.height());
}

QRectF BRTTableGrid::headerRectOfColumn(qint64 column) const
{
    // The strip gives the rectangle in its own coordinates, so it is shifted by the strip's
    // position in grid units.
    return m_columnHeaderView->headerRectOfColumn(column).translated(
        BRTNSViewExtension::pointFromFrame(*this, m_columnHeaderView->pos()));
}

QRectF BRTTableGrid::headerRectOfRow(qint64 row) const
{
    return m_rowHeaderView->headerRectOfRow(row).translated(
        BRTNSViewExtension::pointFromFrame(*this, m_rowHeaderView->pos()));
}

QRectF BRTTableGrid::headerRectOfCorner()
{
    return QRectF(0, 0, RowHeaderWidth, ColumnHeaderHeight);
}

qint64 BRTTableGrid::columnAtPoint(QPointF point) const
{
    const qint64 column = layout().columnAtX(contentPointFromGrid(point).x());
    // A point below the column's visible height, such as one over the scroll bar or past the last
    // row, hits no column.
    if (column == NotFound || point.y() < 0 || point.y() >= rectOfColumn(column).height())
        return NotFound;
    return column;
}

qint64 BRTTableGrid::rowAtPoint(QPointF point) const
{
    const qint64 row = layout().rowAtY(contentPointFromGrid(point).y());
    // A point right of the last cell hits no row.
    if (row == NotFound || point.x() < 0 || point.x() >= m_contentView->frameSize().width() + RowHeaderWidth)
        return NotFound;
    return row;
}

void BRTTableGrid::scrollToAreaAnimate(const QRectF &area, bool animate)
{
    // Each axis moves only when the area sticks out of the visible rect. When it sticks out
    // before, it aligns to the start; when after, to the end. For example, with visible x from 0
    // to 200 and an area from 250 to 300, the target x is 100. If an area is wider than the view
    // and starts before it, its leading edge wins.
    const QRectF visible = m_contentView->visibleRect();
    QScrollBar *horizontal = m_contentView->horizontalScrollBar();
    QScrollBar *vertical = m_contentView->verticalScrollBar();
    QPoint target(horizontal->value(), vertical->value());
    if (area.left() < visible.left())
        target.setX(int(std::floor(area.left())));
    else if (area.right() > visible.right())
        target.setX(int(std::ceil(area.right() - visible.width())));
    if (area.top() < visible.top())
        target.setY(int(std::floor(area.top())));
    else if (area.bottom() > visible.bottom())
        target.setY(int(std::ceil(area.bottom() - visible.height())));
    // A running animation is stopped so that two animations never drive the bars at once.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    const QPoint start(horizontal->value(), vertical->value());
    // An unanimated scroll, or one with no distance to cover, jumps straight to the target.
    if (!animate || target == start) {
        horizontal->setValue(target.x());
        vertical->setValue(target.y());
        return;
    }
    // The animation is created once and reused; each call only changes its start and end points.
    if (!m_scrollAnimation) {
        m_scrollAnimation = new QVariantAnimation(this);
        m_scrollAnimation->setDuration(ScrollAnimationMilliseconds);
        m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [horizontal, vertical](const QVariant &value) {
            const QPoint point = value.toPoint();
            horizontal->setValue(point.x());
            vertical->setValue(point.y());
        });
    }
    m_scrollAnimation->setStartValue(start);
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

bool BRTTableGrid::isAnimatingScroll() const
{
    return m_scrollAnimation && m_scrollAnimation->state() == QAbstractAnimation::Running;
}

void BRTTableGrid::scrollToCell(qint64 column, qint64 row)
{
    // Scrolls the minimum needed to show the cell, without animation.
    scrollToAreaAnimate(m_contentView->frameOfCellAtColumnRow(column, row), false);
}

// Selection

void BRTTableGrid::setSelectedColumnIndexes(BRTTableGridIndexes indexes)
{
    setSelection(Axis::Columns, std::move(indexes));
}

void BRTTableGrid::setSelectedRowIndexes(BRTTableGridIndexes indexes)
{
    setSelection(Axis::Rows, std::move(indexes));
}

void BRTTableGrid::setSelection(Axis axis, BRTTableGridIndexes indexes)
{
    BRTTableGridIndexes &held = axis == Axis::Columns ? m_selectedColumnIndexes : m_selectedRowIndexes;
    // An unchanged non-null selection is ignored. A null selection always passes, which lets the
    // constructor install the empty set.
    if (indexes == held && held)
        return;
    // The delegate may replace the set; each axis asks only its own hook.
    if (m_delegate && axis == Axis::Columns && m_delegate->respondsToTableGridWillSelectColumnsAtIndexPath())
        indexes = m_delegate->tableGridWillSelectColumnsAtIndexPath(this, indexes);
    else if (m_delegate && axis == Axis::Rows && m_delegate->respondsToTableGridWillSelectRowsAtIndexPath())
        indexes = m_delegate->tableGridWillSelectRowsAtIndexPath(this, indexes);
    // A null result from the delegate becomes an empty set.
    held = indexes ? std::move(indexes) : makeTableGridIndexes(IndexSet());
    m_contentView->viewport()->update();
    m_columnHeaderView->update();
    m_rowHeaderView->update();
    // Posted even when the delegate hands back the set already held.
    NotificationCenter::defaultCenter()->postNotificationName(BRTTableGridDidChangeSelectionNotification,
                                                              static_cast<const void *>(this));
}

void BRTTableGrid::setStickyColumnRow(BRTTableGridEdge columnEdge, BRTTableGridEdge rowEdge)
{
    m_stickyColumnEdge = columnEdge;
    m_stickyRowEdge = rowEdge;
}

bool BRTTableGrid::selectedCellRange(CellRange &range) const
{
    const IndexSet &columns = *m_selectedColumnIndexes;
    const IndexSet &rows = *m_selectedRowIndexes;
    // The selection fails if it is empty or starts beyond the counts. The ends are clipped to the
    // last index: columns 3–10 in a grid of 6 columns give 3–5.
    if (columns.isEmpty() || rows.isEmpty() || columns.firstIndex() >= m_numberOfColumns
        || rows.firstIndex() >= m_numberOfRows)
        return false;
    range = {columns.firstIndex(), std::min(columns.lastIndex(), m_numberOfColumns - 1), rows.firstIndex(),
             std::min(rows.lastIndex(), m_numberOfRows - 1)};
    return true;
}

bool BRTTableGrid::anchorCell(qint64 &column, qint64 &row) const
{
    const IndexSet &columns = *m_selectedColumnIndexes;
    const IndexSet &rows = *m_selectedRowIndexes;
    if (columns.isEmpty() || rows.isEmpty())
        return false;
    // The sticky edges choose which end of each selection is the anchor.
    column = m_stickyColumnEdge == BRTTableGridRightEdge ? columns.lastIndex() : columns.firstIndex();
    row = m_stickyRowEdge == BRTTableGridBottomEdge ? rows.lastIndex() : rows.firstIndex();
    // The outputs are written even when this returns false for an anchor beyond the counts.
    return column < m_numberOfColumns && row < m_numberOfRows;
}

// What the grid's classes ask

QVariant BRTTableGrid::objectValueForColumnRow(qint64 column, qint64 row) const
{
    // Indexes at or beyond the counts give an empty QVariant without asking the data source.
    if (!m_dataSource || !m_dataSource->respondsToTableGridObjectValueForColumnRow() || column >= m_numberOfColumns
        || row >= m_numberOfRows)
        return {};
    return m_dataSource->tableGridObjectValueForColumnRow(const_cast<BRTTableGrid *>(this), column, row);
}

QColor BRTTableGrid::backgroundColorForColumnRow(qint64 column, qint64 row) const
{
    if (!m_dataSource || !m_dataSource->respondsToTableGridBackgroundColorForColumnRow()
        || column >= m_numberOfColumns || row >= m_numberOfRows)
        return {};
    return m_dataSource->tableGridBackgroundColorForColumnRow(const_cast<BRTTableGrid *>(this), column, row);
}

QString BRTTableGrid::defaultHeaderStringForColumn(qint64 column)
{
    // Column 0 gives character code 65, column 1 gives 66, and the code wraps modulo 256.
    return QString(QChar(char16_t((65 + column) % 256)));
}

QString BRTTableGrid::headerStringForColumn(qint64 column) const
{
    if (m_dataSource && m_dataSource->respondsToTableGridHeaderStringForColumn())
        return m_dataSource->tableGridHeaderStringForColumn(const_cast<BRTTableGrid *>(this), column);
    return defaultHeaderStringForColumn(column);
}

QString BRTTableGrid::headerStringForRow(qint64 row) const
{
    if (m_dataSource && m_dataSource->respondsToTableGridHeaderStringForRow())
        return m_dataSource->tableGridHeaderStringForRow(const_cast<BRTTableGrid *>(this), row);
    // Default row labels count from 1.
    return QString::number(row + 1);
}

void BRTTableGrid::setObjectValueForColumnRow(const QVariant &value, qint64 column, qint64 row)
{
    if (m_dataSource && m_dataSource->respondsToTableGridSetObjectValueForColumnRow() && column < m_numberOfColumns
        && row < m_numberOfRows)
        m_dataSource->tableGridSetObjectValueForColumnRow(this, value, column, row);
}

bool BRTTableGrid::canEditCellAtColumnRow(qint64 column, qint64 row) const
{
    // A cell is editable only if the data source can store values. Only then may the delegate veto
    // the edit.
    if (!m_dataSource || !m_dataSource->respondsToTableGridSetObjectValueForColumnRow())
        return false;
    if (m_delegate && m_delegate->respondsToTableGridShouldEditColumnRow())
        return m_delegate->tableGridShouldEditColumnRow(const_cast<BRTTableGrid *>(this), column, row);
    return true;
}

// A press anywhere on the grid commits a running edit as Return does.
void BRTTableGrid::gridMouseDown()
{
    // The edit is ended before focus moves, so the typed value is committed first.
    m_contentView->textDidEndEditing();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

bool BRTTableGrid::isFocusedForDrawing() const
{
    const QWidget *focus = QApplication::focusWidget();
    // Focus on any descendant counts, but only while the window is active.
    return focus && (focus == this || isAncestorOf(focus)) && isActiveWindow();
}

QColor BRTTableGrid::selectionColor() const
{
    return palette().color(QPalette::Active, QPalette::Highlight);
}

void BRTTableGrid::focusInEvent(QFocusEvent *)
{
    update();
    m_contentView->viewport()->update();
}

void BRTTableGrid::focusOutEvent(QFocusEvent *)
{
    update();
    m_contentView->viewport()->update();
}

// Drawing: the focus ring, the header backgrounds and the outline. The header
// strips draw their headers over this.

namespace {

QColor grey(float level, float alpha = 1)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

const Gradient &lightGradient()
{
    static const Gradient gradient(grey(0.91f), grey(0.89f));
    return gradient;
}

const Gradient &darkGradient()
{
    static const Gradient gradient(grey(0.85f), grey(0.83f));
    return gradient;
}

// The gradient object counts angles anticlockwise with y up; in the grid,
// "90" runs from the top edge down and "0" from the left edge right.
constexpr qreal TopDown = 270;
constexpr qreal LeftRight = 0;

} // namespace

void BRTTableGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    // The dirty rectangle is converted to drawing units so that each header region is painted only
    // when touched.
    drawHeaderBackgrounds(painter, bounds, BRTNSViewExtension::rectFromFrame(*this, QRectF(event->rect())));
    if (isFocusedForDrawing()) {
        QColor ring = selectionColor();
        // The ring is the highlight colour at 60% alpha, 2 units wide, inset 1 so that it sits
        // inside the outline.
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 2));
        painter.drawRect(bounds.adjusted(1, 1, -1, -1));
    }
    painter.setPen(QPen(systemColor(SystemColor::DarkGray), 1));
    // The half-unit inset centres the 1-unit pen on a pixel row, so the outline stays sharp.
    painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
}

void BRTTableGrid::drawHeaderBackgrounds(QPainter &painter, const QRectF &bounds, const QRectF &dirty)
{
    const double w = bounds.width(), h = bounds.height();
    const QRectF corner = headerRectOfCorner();
    if (dirty.intersects(corner)) {
        const double x = corner.x(), y = corner.y(), cw = corner.width(), ch = corner.height();
        lightGradient().drawInRect(painter, corner, TopDown);
        // The darker gradient covers the corner's lower-right quarter, overlapping the lighter one
        // by half a unit so no seam shows.
        darkGradient().drawInRect(painter, QRectF(x + cw / 2 - 0.5, y + ch / 2 - 0.5, cw / 2, ch / 2 + 0.5), TopDown);
        // The light top and left lines and the darker right and bottom lines give a raised edge.
        painter.fillRect(QRectF(x, y, cw, 1), grey(0.95f));
        painter.fillRect(QRectF(x, y, 1, ch), grey(1, 0.4f));
        painter.fillRect(QRectF(x + cw - 1, y, 1, ch), grey(0.65f));
        painter.fillRect(QRectF(x, y + ch - 1, cw, 1), grey(0.65f));
    }
    const QRectF columns(RowHeaderWidth, 0, w - RowHeaderWidth, ColumnHeaderHeight);
    if (dirty.intersects(columns)) {
        const double x = columns.x(), y = columns.y(), cw = columns.width(), ch = columns.height();
        // The column strip is split into a light top half and a dark bottom half, with a half-unit
        // overlap.
        lightGradient().drawInRect(painter, QRectF(x, 0, cw, ch / 2), TopDown);
        darkGradient().drawInRect(painter, QRectF(x, y + ch / 2 - 0.5, cw, ch / 2 + 0.5), TopDown);
        painter.fillRect(QRectF(x, y, cw, 1), grey(0.95f));
        painter.fillRect(QRectF(x, y + ch - 1, cw, 1), grey(0.65f));
    }
    const QRectF rows(0, ColumnHeaderHeight, RowHeaderWidth, h - ColumnHeaderHeight);
    if (dirty.intersects(rows)) {
        const double x = rows.x(), y = rows.y(), rw = rows.width(), rh = rows.height();
        // The row strip is split the same way, but into left and right halves, with its gradients
        // running left to right.
        lightGradient().drawInRect(painter, QRectF(x, y, rw / 2, rh), LeftRight);
        darkGradient().drawInRect(painter, QRectF(x + rw / 2 - 0.5, y, rw / 2 + 0.5, rh), LeftRight);
        painter.fillRect(QRectF(x, y, 1, rh), grey(1, 0.4f));
        painter.fillRect(QRectF(x + rw - 1, y, 1, rh), grey(0.65f));
    }
}
