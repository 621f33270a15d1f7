/*
 * Draws and handles the column header of the document table. paintSection lets Qt paint each
 * section, then tints the marked column and composes the menu arrow on editable columns.
 * mousePressEvent hands a left press on the arrow to the delegate and otherwise signals that a
 * column selection may begin before Qt handles the press. Qt's header logic gets a private empty
 * selection model on the same data model, while the table's real one is kept in m_tableSelection;
 * initStyleOptionForIndex adds the selected look from it, and isSectionSelected caches its answers
 * per section only for the span of one paintEvent.
 */
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"

#include "tabwright/application/Window/CSVTableModel.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <algorithm>

CSVTableColumnHeaderView::CSVTableColumnHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(20);
}

void CSVTableColumnHeaderView::setIndexOfColumnToMark(qint64 index)
{
    if (m_indexOfColumnToMark == index)
        return;
    m_indexOfColumnToMark = index;
    // Repaints at once so the mark moves; setting the same index again does nothing.
    viewport()->update();
}

QImage CSVTableColumnHeaderView::columnArrowImage(int height)
{
    const QImage &arrow = columnArrowImage();
    // A header no taller than the arrow gets the plain arrow.
    if (height <= arrow.height())
        return arrow;
    // The arrow in the middle of a strip as tall as the header.
    static QHash<int, QImage> strips;
    auto strip = strips.constFind(height);
    if (strip == strips.cend()) {
        QImage drawn(arrow.width(), height, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        // Integer centering: a 24-pixel header with an 11-pixel arrow puts the arrow at y = 6.
        painter.drawImage(QPoint(0, (height - arrow.height()) / 2), arrow);
        painter.end();
        strip = strips.insert(height, drawn);
    }
    return *strip;
}

const QImage &CSVTableColumnHeaderView::columnArrowImage()
{
    static const QImage image = [] {
        // Loaded from the resources once, on the first call.
        QImage arrow(QStringLiteral(":/images/ColumnArrow.png"));
        if (!arrow.isNull())
            return arrow;
        // Drawn when the picture is missing: a small downward triangle.
        QImage drawn(11, 11, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(2, 4);
        path.lineTo(9, 4);
        path.lineTo(5.5, 8);
        path.closeSubpath();
        painter.fillPath(path, QColor(70, 70, 70));
        return drawn;
    }();
    return image;
}

bool CSVTableColumnHeaderView::isOnArrow(qreal x, qreal sectionRight)
{
    const qreal width = columnArrowImage().width();
    // For an 11-pixel arrow and sectionRight 100, x must lie strictly between 87 and 98.
    return x > sectionRight - width - 2 && x < sectionRight - 2;
}

CSVTableColumnPointer CSVTableColumnHeaderView::tableColumn(int logicalIndex) const
{
    const auto *tableModel = qobject_cast<const CSVTableModel *>(model());
    // A model that is not a CSVTableModel yields a null column, so no mark or arrow is drawn.
    return tableModel ? tableModel->tableColumn(logicalIndex) : CSVTableColumnPointer();
}

void CSVTableColumnHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Save and restore keep Qt's painter changes from leaking into the mark and arrow drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const CSVTableColumnPointer column = tableColumn(logicalIndex);
    if (!column || !column->isEditable())
        return;
    // The mark is stored as a visible position, so it follows the column when sections are moved.
    if (visualIndex(logicalIndex) == m_indexOfColumnToMark) {
        QColor mark = QColor::fromRgbF(0.003f, 0.56f, 0.85f);
        mark.setAlphaF(0.5f);
        painter->fillRect(rect, mark);
    }
    // At the right end and the top of the header rectangle, drawn only
    // over what the header painted.
    const QImage arrow = columnArrowImage(rect.height());
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // rect.right() + 1 is the section's exclusive right edge, so the arrow sits flush against it.
    painter->drawImage(QPoint(rect.right() + 1 - arrow.width(), rect.top()), arrow);
    painter->restore();
}

void CSVTableColumnHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const int logicalIndex = logicalIndexAt(position);
    // Without a delegate, a press on the arrow is handled like any other press.
    if (logicalIndex >= 0 && m_delegate && event->button() == Qt::LeftButton) {
        const CSVTableColumnPointer column = tableColumn(logicalIndex);
        // Section position plus size gives the right edge in viewport coordinates, the same space
        // as the event position.
        const int right = sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex);
        if (column && column->isEditable() && isOnArrow(position.x(), right)) {
            m_delegate->showContextMenuForTableHeaderView(this, column, visualIndex(logicalIndex), event);
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && logicalIndex >= 0)
        emit columnSelectionWillBegin();
    // The pressed section is left out of the selected look until release; -1 when sections are not
    // clickable.
    m_pressedSection = sectionsClickable() ? logicalIndex : -1;
    QHeaderView::mousePressEvent(event);
}

void CSVTableColumnHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}

void CSVTableColumnHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the primary button's double click opens the title editor.
    if (event->button() != Qt::LeftButton) {
        // Accepted so that the event does not travel on to the parent.
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------
// Selected sections

void CSVTableColumnHeaderView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // Drops the repaint connection to the previous selection model.
    disconnect(m_selectionConnection);
    m_tableSelection = selectionModel;
    if (!selectionModel) {
        QHeaderView::setSelectionModel(selectionModel);
        return;
    }
    // Qt's header sees only the empty model and would not repaint on selection changes, so this
    // connection does it.
    m_selectionConnection = connect(selectionModel, &QItemSelectionModel::selectionChanged, viewport(),
                                    qOverload<>(&QWidget::update));
    QItemSelectionModel *previous = m_emptySelection;
    // The empty model is reused while the data model stays the same; otherwise a new one is made,
    // parented to the header.
    if (!previous || previous->model() != selectionModel->model())
        m_emptySelection = new QItemSelectionModel(selectionModel->model(), this);
    QHeaderView::setSelectionModel(m_emptySelection);
    // The old empty model is deleted only when it was replaced.
    if (previous != m_emptySelection)
        delete previous;
}

bool CSVTableColumnHeaderView::sectionIntersectsSelection(int logicalIndex) const
{
    if (!m_tableSelection)
        return false;
    // True when any cell of the column is selected.
    return m_tableSelection->columnIntersectsSelection(logicalIndex, rootIndex());
}

bool CSVTableColumnHeaderView::isSectionSelected(int logicalIndex) const
{
    // Out-of-range indexes, including -1 from a neighbour lookup past either end, count as not
    // selected.
    if (!m_tableSelection || !model() || logicalIndex < 0 || logicalIndex >= model()->columnCount(rootIndex()))
        return false;
    // The cache exists only during paintEvent; outside it the vector is empty and every call
    // recomputes.
    if (m_selectedSections.size() > size_t(logicalIndex) && m_selectedSections[size_t(logicalIndex)])
        return m_selectedSections[size_t(logicalIndex)] == 2;
    // The rows the ranges over this column cover, joined from the top.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : m_tableSelection->selection()) {
        if (range.isValid() && range.parent() == rootIndex() && range.left() <= logicalIndex
            && logicalIndex <= range.right())
            spans.emplace_back(range.top(), range.bottom());
    }
    // Sorted by top, ranges are joined while each starts at or above the covered end. Example with
    // 21 rows: (0,4), (3,9), (12,20) give covered 5, then 10, then stop at 12, so the column is
    // not selected.
    std::sort(spans.begin(), spans.end());
    const int rows = model()->rowCount(rootIndex());
    int covered = 0; // rows 0 ... covered - 1 are selected
    for (const auto &[top, bottom] : spans) {
        if (top > covered)
            break;
        covered = std::max(covered, bottom + 1);
    }
    // An empty model never has a selected column.
    const bool selected = rows > 0 && covered >= rows;
    if (m_selectedSections.size() > size_t(logicalIndex))
        m_selectedSections[size_t(logicalIndex)] = selected ? 2 : 1;
    return selected;
}

void CSVTableColumnHeaderView::paintEvent(QPaintEvent *event)
{
    // Sized fresh at every paint, so no answer is reused after the selection changes.
    m_selectedSections.assign(size_t(std::max(count(), 0)), 0);
    QHeaderView::paintEvent(event);
    // Cleared afterwards so that calls outside a paint compute directly.
    m_selectedSections.clear();
}

// Qt's own pass sees no selection; the selected look is added here as Qt
// would add it.
void CSVTableColumnHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (!option)
        return;
    // State_On when any cell is selected, State_Sunken when the whole column is, except for the
    // section being pressed.
    if (sectionsClickable() && highlightSections() && logicalIndex != m_pressedSection) {
        if (sectionIntersectsSelection(logicalIndex))
            option->state |= QStyle::State_On;
        if (isSectionSelected(logicalIndex))
            option->state |= QStyle::State_Sunken;
    }
    // Neighbours are found by visual position; past either end logicalIndex gives -1, which reads
    // as not selected.
    const int visual = visualIndex(logicalIndex);
    const bool previousSelected = isSectionSelected(this->logicalIndex(visual - 1));
    const bool nextSelected = isSectionSelected(this->logicalIndex(visual + 1));
    if (previousSelected && nextSelected)
        option->selectedPosition = QStyleOptionHeader::NextAndPreviousAreSelected;
    else if (previousSelected)
        option->selectedPosition = QStyleOptionHeader::PreviousIsSelected;
    else if (nextSelected)
        option->selectedPosition = QStyleOptionHeader::NextIsSelected;
    else
        option->selectedPosition = QStyleOptionHeader::NotAdjacent;
}
