// The column header of a document's table: draws the blue mark over one
// column (the find hit's column) and a small menu arrow at the right end of
// every editable column, and hands a click on that arrow to its delegate
// instead of starting a sort, resize or drag. Owned by the table view; the
// delegate is not owned.
// Which sections show as selected it works out from the table's selection
// ranges itself: Qt's header asks the selection model, which walks every row
// of a fully selected column, so that each paint after Select All on a
// million rows cost a tenth of a second. Qt's own header logic is handed an
// empty selection model on the same model instead.
#pragma once

#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/Foundation.h"

#include <QHeaderView>
#include <QImage>
#include <QPointer>

#include <vector>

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

    // The arrow drawn at each editable column's right end, and the same in
    // the middle of a picture `height` tall (the header's height), which is
    // drawn from the header rectangle's top.
    static const QImage &columnArrowImage();
    static QImage columnArrowImage(int height);
    // Whether x (in header coordinates) lies on the arrow of a section whose
    // left and right edges are given: strictly inside the image's width,
    // two points in from the right edge.
    static bool isOnArrow(qreal x, qreal sectionRight);

    // Whether every row of the column is selected, as
    // QItemSelectionModel::isColumnSelected says for a model whose cells
    // are all selectable, and whether any cell of it is.
    bool isSectionSelected(int logicalIndex) const;
    bool sectionIntersectsSelection(int logicalIndex) const;

    void setSelectionModel(QItemSelectionModel *selectionModel) override;

signals:
    // A press that selects columns is about to reach the header: the table
    // must take the coming selection as whole columns, not rows.
    void columnSelectionWillBegin();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    CSVTableColumnPointer tableColumn(int logicalIndex) const;

    CSVTableHeaderViewDelegate *m_delegate = nullptr;
    qint64 m_indexOfColumnToMark = NotFound;
    QPointer<QItemSelectionModel> m_tableSelection;
    QItemSelectionModel *m_emptySelection = nullptr;
    QMetaObject::Connection m_selectionConnection;
    int m_pressedSection = -1;
    // Per section, filled as asked during one paint: 0 unknown, 1 no, 2 yes.
    mutable std::vector<char> m_selectedSections;
};
