#include "CSVTableColumnHeaderView.h"

#include "CSVTableModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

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
    viewport()->update();
}

const QImage &CSVTableColumnHeaderView::columnArrowImage()
{
    static const QImage image = [] {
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
    return x > sectionRight - width - 2 && x < sectionRight - 2;
}

int CSVTableColumnHeaderView::widthForTitle(int logicalIndex) const
{
    const int title = sectionSizeFromContents(logicalIndex).width();
    const CSVTableColumnPointer column = tableColumn(logicalIndex);
    if (!column || !column->isEditable())
        return title;
    const int arrow = columnArrowImage().width() + 2;
    const QVariant alignment = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    Qt::Alignment placed = defaultAlignment();
    if (alignment.metaType() == QMetaType::fromType<Qt::Alignment>())
        placed = alignment.value<Qt::Alignment>();
    else if (alignment.isValid())
        placed = Qt::Alignment(alignment.toInt());
    const Qt::Alignment horizontal = placed & Qt::AlignHorizontal_Mask;
    // A centred title keeps the arrow's room on both sides.
    return title + (horizontal & Qt::AlignHCenter ? 2 * arrow : arrow);
}

CSVTableColumnPointer CSVTableColumnHeaderView::tableColumn(int logicalIndex) const
{
    const auto *tableModel = qobject_cast<const CSVTableModel *>(model());
    return tableModel ? tableModel->tableColumn(logicalIndex) : CSVTableColumnPointer();
}

void CSVTableColumnHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const CSVTableColumnPointer column = tableColumn(logicalIndex);
    if (!column || !column->isEditable())
        return;
    if (visualIndex(logicalIndex) == m_indexOfColumnToMark) {
        QColor mark = QColor::fromRgbF(0.003f, 0.56f, 0.85f);
        mark.setAlphaF(0.5f);
        painter->fillRect(rect, mark);
    }
    const QImage &arrow = columnArrowImage();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int y = rect.top() + (rect.height() - arrow.height()) / 2;
    painter->drawImage(QPoint(rect.right() + 1 - arrow.width(), y), arrow);
    painter->restore();
}

void CSVTableColumnHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const int logicalIndex = logicalIndexAt(position);
    if (logicalIndex >= 0 && m_delegate && event->button() == Qt::LeftButton) {
        const CSVTableColumnPointer column = tableColumn(logicalIndex);
        const int right = sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex);
        if (column && column->isEditable() && isOnArrow(position.x(), right)) {
            m_delegate->showContextMenuForTableHeaderView(this, column, visualIndex(logicalIndex), event);
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && logicalIndex >= 0)
        emit columnSelectionWillBegin();
    QHeaderView::mousePressEvent(event);
}
