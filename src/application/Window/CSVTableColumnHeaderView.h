// The column header of a document's table: draws the blue mark over one
// column (the find hit's column) and a small menu arrow at the right end of
// every editable column, and hands a click on that arrow to its delegate
// instead of starting a sort, resize or drag. Owned by the table view; the
// delegate is not owned.
#pragma once

#include "CSVTableColumn.h"
#include "Foundation.h"

#include <QHeaderView>
#include <QImage>

class CSVTableColumnHeaderView;
class QMouseEvent;

class CSVTableHeaderViewDelegate
{
public:
    virtual ~CSVTableHeaderViewDelegate() = default;
    // `column` is the clicked column, `visibleIndex` its visible position.
    virtual void showContextMenuForTableHeaderView(CSVTableColumnHeaderView *headerView,
                                                   const CSVTableColumnPointer &column, qint64 visibleIndex,
                                                   QMouseEvent *event) = 0;
};

class CSVTableColumnHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CSVTableColumnHeaderView(QWidget *parent = nullptr);

    CSVTableHeaderViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CSVTableHeaderViewDelegate *delegate) { m_delegate = delegate; }

    // Visible position of the marked column; NotFound for none.
    qint64 indexOfColumnToMark() const { return m_indexOfColumnToMark; }
    void setIndexOfColumnToMark(qint64 index);

    // The arrow drawn at each editable column's right end.
    static const QImage &columnArrowImage();
    // Whether x (in header coordinates) lies on the arrow of a section whose
    // left and right edges are given: strictly inside the image's width,
    // two points in from the right edge.
    static bool isOnArrow(qreal x, qreal sectionRight);
    // The width a section needs so that its title, placed as its alignment
    // says, is not covered by the arrow of an editable column.
    int widthForTitle(int logicalIndex) const;

signals:
    // A press that selects columns is about to reach the header: the table
    // must take the coming selection as whole columns, not rows.
    void columnSelectionWillBegin();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    CSVTableColumnPointer tableColumn(int logicalIndex) const;

    CSVTableHeaderViewDelegate *m_delegate = nullptr;
    qint64 m_indexOfColumnToMark = NotFound;
};
