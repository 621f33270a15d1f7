// A spreadsheet-like grid: a rectangle of cells whose values, titles, colours
// and widths come from a data source, a column header strip along the top, a
// row header strip down the left and a corner where they meet. The selection
// is a set of columns and a set of rows (the grid's own commands always make
// a rectangle) with an anchor corner named by two sticky edges. The grid keeps
// nothing per row or cell: positions come from BRTTableGridLayout.
//
// Coordinates: "grid" coordinates are the widget's own; the cell area
// (content) has its origin at the top left of cell (0, 0) and lies at
// (40, 19) in grid coordinates minus its scroll offset.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridDataSource.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridLayout.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTypes.h"
#include "tabwright/platform/NotificationCenter.h"

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <optional>

class BRTTableGridContentView;
class BRTTableGridHeaderView;
class QDrag;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QVariantAnimation;

class BRTTableGrid : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool allowsMultipleSelection READ allowsMultipleSelection WRITE setAllowsMultipleSelection)
    Q_PROPERTY(bool allowsEditing READ allowsEditing WRITE setAllowsEditing)

public:
    explicit BRTTableGrid(QWidget *parent = nullptr);
    ~BRTTableGrid() override;

    // Registers the drag types the grid accepts: `types` followed by the
    // grid's own column and row types. A new grid has its own types
    // registered already; a drag carrying none of the registered types is
    // refused before any of the drag methods below hears of it.
    void awakeFromNib() { registerForDraggedTypes({}); }
    void registerForDraggedTypes(const QStringList &types);
    bool carriesRegisteredType(const QMimeData *data) const;
    const QStringList &registeredDraggedTypes() const { return m_draggedTypes; }

    BRTTableGridDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(BRTTableGridDataSource *dataSource) { m_dataSource = dataSource; }
    BRTTableGridDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTTableGridDelegate *delegate);

    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    bool shouldOverrideModifiers() const { return m_shouldOverrideModifiers; }

    qint64 numberOfColumns() const { return m_numberOfColumns; }
    qint64 numberOfRows() const { return m_numberOfRows; }
    // Set the counts without asking the data source and without a redisplay
    // (reloadData sets them normally). Columns counted anew take their
    // widths when the layout is next used; the cell area's size waits for
    // the next reload.
    void setNumberOfColumns(qint64 columns);
    void setNumberOfRows(qint64 rows);
    void reloadData();

    // Geometry in grid coordinates.
    QRectF rectOfColumn(qint64 column) const;
    QRectF rectOfRow(qint64 row) const;
    QRectF frameOfCellAtColumnRow(qint64 column, qint64 row) const;
    QRectF headerRectOfColumn(qint64 column) const;
    QRectF headerRectOfRow(qint64 row) const;
    static QRectF headerRectOfCorner();
    qint64 columnAtPoint(QPointF point) const;
    qint64 rowAtPoint(QPointF point) const;

    BRTTableGridHeaderView *columnHeaderView() const { return m_columnHeaderView; }
    BRTTableGridHeaderView *rowHeaderView() const { return m_rowHeaderView; }
    BRTTableGridContentView *contentView() const { return m_contentView; }
    const BRTTableGridLayout &layout() const;

    void resizeColumnWithIndexWithDistance(qint64 column, float distance);
    // Makes `area` (content coordinates) visible in the cell area, at once
    // or in a short animation that a later scroll of either kind replaces.
    void scrollToAreaAnimate(const QRectF &area, bool animate);
    static constexpr int ScrollAnimationMilliseconds = 250;
    bool isAnimatingScroll() const;
    QPointF scrollOffset() const;
    QPointF gridPointFromContent(QPointF point) const;
    QPointF contentPointFromGrid(QPointF point) const;

    // Selection. Setting the very set already held does nothing; any other
    // set goes through the delegate, is stored and announced.
    BRTTableGridIndexes selectedColumnIndexes() const { return m_selectedColumnIndexes; }
    BRTTableGridIndexes selectedRowIndexes() const { return m_selectedRowIndexes; }
    void setSelectedColumnIndexes(BRTTableGridIndexes indexes);
    void setSelectedRowIndexes(BRTTableGridIndexes indexes);
    BRTTableGridEdge stickyColumnEdge() const { return m_stickyColumnEdge; }
    BRTTableGridEdge stickyRowEdge() const { return m_stickyRowEdge; }
    void setStickyColumnRow(BRTTableGridEdge columnEdge, BRTTableGridEdge rowEdge);

    // The part of the selection inside the grid, as first and last column
    // and row; false when the selection has no cell inside the grid.
    struct CellRange
    {
        qint64 firstColumn, lastColumn, firstRow, lastRow;
    };
    bool selectedCellRange(CellRange &range) const;
    // The anchor cell; false when a set is empty or the anchor is outside.
    bool anchorCell(qint64 &column, qint64 &row) const;

    // Keyboard commands.
    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void moveUpAndModifySelection();
    void moveDownAndModifySelection();
    void moveLeftAndModifySelection();
    void moveRightAndModifySelection();
    void insertTab() { moveRight(); }
    void insertBacktab();
    void insertNewline(bool shiftHeld);
    void selectAll();
    void deleteBackward();
    void insertText(const QString &text);

    // What the grid's classes ask of it.
    QVariant objectValueForColumnRow(qint64 column, qint64 row) const;
    QColor backgroundColorForColumnRow(qint64 column, qint64 row) const;
    QString headerStringForColumn(qint64 column) const;
    QString headerStringForRow(qint64 row) const;
    static QString defaultHeaderStringForColumn(qint64 column);
    void setObjectValueForColumnRow(const QVariant &value, qint64 column, qint64 row);
    // The cached width, else the data source's answer (cached), else 60.
    float widthForColumn(qint64 column) const;
    float setWidthForColumn(qint64 column) const;
    bool canEditCellAtColumnRow(qint64 column, qint64 row) const;
    // Ends any edit (committing it) and takes the keyboard focus.
    void gridMouseDown();
    // Whether the grid or a widget inside it has the focus in the active window.
    bool isFocusedForDrawing() const;
    QColor selectionColor() const;

    // Moving columns and rows, drops on cells.
    qint64 dropColumnForPoint(QPointF point) const;
    qint64 dropRowForPoint(QPointF point) const;
    QPixmap imageForSelectedColumns();
    QPixmap imageForSelectedRows();
    void dragColumnsWithEvent();
    void dragRowsWithEvent();
    // `point` is the dragging location in grid coordinates.
    Qt::DropAction draggingEntered(const QDropEvent *event, QPointF point);
    Qt::DropAction draggingUpdated(const QDropEvent *event, QPointF point);
    void draggingExited();
    bool performDragOperation(const QDropEvent *event, QPointF point);

    // The index set archived under a drag type, or nothing when the data is
    // not an archive of indexes all below `count`.
    static QByteArray archivedIndexes(const tabwright::IndexSet &set);
    static std::optional<tabwright::IndexSet> unarchivedIndexes(const QByteArray &data, qint64 count);

protected:
    // Runs a drag the grid started; a test may take the drag over.
    virtual void execDrag(QDrag *drag);

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Axis { Columns, Rows };
    void setSelection(Axis axis, BRTTableGridIndexes indexes);
    void scrollToCell(qint64 column, qint64 row);
    bool moveSelectionEdge(Axis axis, int step, qint64 &first, qint64 &last);
    bool consumeOverrideModifiers();
    void selectSingleCell(qint64 column, qint64 row);
    void dragIndexesWithEvent(Axis axis);
    QPixmap imageOfArea(const QRectF &area);
    // The payload when the drag is this grid's own move of `axis`.
    std::optional<tabwright::IndexSet> ownMovePayload(const QDropEvent *event, Axis axis) const;
    Qt::DropAction updateMoveMark(const tabwright::IndexSet &set, Axis axis, QPointF point);
    bool performMove(const tabwright::IndexSet &set, Axis axis, QPointF point);
    void drawHeaderBackgrounds(QPainter &painter, const QRectF &bounds, const QRectF &dirty);
    void layoutSubviews();

    BRTTableGridDataSource *m_dataSource = nullptr;
    BRTTableGridDelegate *m_delegate = nullptr;
    std::vector<tabwright::NotificationCenter::ObserverToken> m_delegateObservers;
    BRTTableGridHeaderView *m_columnHeaderView = nullptr;
    BRTTableGridHeaderView *m_rowHeaderView = nullptr;
    BRTTableGridContentView *m_contentView = nullptr;
    BRTTableGridIndexes m_selectedColumnIndexes;
    BRTTableGridIndexes m_selectedRowIndexes;
    bool m_allowsMultipleSelection = true;
    bool m_shouldOverrideModifiers = false;
    bool m_allowsEditing = false;
    BRTTableGridEdge m_stickyColumnEdge = BRTTableGridLeftEdge;
    BRTTableGridEdge m_stickyRowEdge = BRTTableGridTopEdge;
    mutable QHash<qint64, float> m_columnWidths; // the widths asked so far, and resized ones
    qint64 m_numberOfRows = 0;
    qint64 m_numberOfColumns = 0;
    mutable BRTTableGridLayout m_layout; // see layout()
    QStringList m_draggedTypes;
    const QMimeData *m_outgoingDrag = nullptr; // the payload of this grid's own drag while it runs
    QVariantAnimation *m_scrollAnimation = nullptr;
};
