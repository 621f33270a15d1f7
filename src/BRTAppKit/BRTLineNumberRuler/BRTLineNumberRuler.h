// A vertical ruler that stands beside a QTableView (whose own vertical header
// is hidden) and shows the 1-based number of every visible row, with markers
// behind the numbers of chosen rows. It draws only the visible rows and keeps
// just the row count and the sorted line numbers of its markers. The client
// table is not owned; the ruler follows its scrolling, row heights and rows.
//
// Layout: place the ruler to the left of the table with no gap; rows are
// drawn wherever the table's viewport lies relative to the ruler, and the
// part of the ruler beside the table's horizontal header is its corner.
#pragma once

#include "BRTLineNumberRulerMarker.h"

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

class BRTLineNumberRuler : public QWidget
{
    Q_OBJECT

public:
    // A ruler for `scrollView`, which is also its client view.
    explicit BRTLineNumberRuler(QTableView *scrollView, QWidget *parent = nullptr);
    ~BRTLineNumberRuler() override;

    QTableView *clientView() const { return m_clientView; }
    void setClientView(QTableView *clientView);

    // The numbers' font is the widget's font, 9 points unless set.
    // Colours: an invalid colour means "unset". Setting does not redisplay.
    QColor textColor() const;                 // unset reads as black
    void setTextColor(const QColor &color) { m_textColor = color; }
    QColor alternateTextColor() const;        // unset reads as white
    void setAlternateTextColor(const QColor &color) { m_alternateTextColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; } // unset: no fill
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // A header view whose look the ruler paints in its corner beside the
    // table's header. Adopted when it has no parent; null for no corner.
    QHeaderView *tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(QHeaderView *tableHeaderView);

    // The number of lines: the client's current row count. Asking for it
    // notices a changed count and then corrects the width on the next turn
    // of the event loop when it is more than a point off.
    quint64 lineCount();
    void invalidateLineCount();

    // The 1-based line under a y coordinate of the ruler, or NotFound.
    qint64 lineNumberForLocation(qreal y);

    // The width the ruler needs for the digits of its line count.
    qreal requiredThickness();
    qreal ruleThickness() const { return m_ruleThickness; }
    virtual void setRuleThickness(qreal thickness);

    // Markers, at most one per line. A marker beyond the last row is kept
    // but not drawn; markers stay on their line numbers when rows change.
    std::optional<BRTLineNumberRulerMarker> markerAtLine(quint64 lineNumber) const;
    void setMarkers(const QList<BRTLineNumberRulerMarker> &markers); // redisplays
    void addMarker(const BRTLineNumberRulerMarker &marker);
    void removeMarker(const BRTLineNumberRulerMarker &marker);
    QList<BRTLineNumberRulerMarker> markers() const; // ascending line numbers
    void removeAllMarker();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Draws background, corner, markers and numbers; the rectangle is not
    // consulted (only visible rows are ever drawn).
    void drawHashMarksAndLabelsInRect(QPainter &painter, const QRectF &rect);

    // The picture drawn behind a marked row's number, at the given pixel
    // ratio; none in this class (a marked number only changes colour).
    virtual QImage markerImage(qreal devicePixelRatio);

    // Marks all of `lines` (any order, repeats allowed) and redisplays.
    void addMarkedLines(std::vector<quint64> lines);

    // The y of the client's viewport top, and of its header's top, in ruler
    // coordinates.
    qreal rowsTop() const;

private:
    void connectClient();
    void scheduleThicknessCorrection();
    void drawCorner(QPainter &painter, qreal rowsTop);

    QPointer<QTableView> m_clientView;
    QList<QMetaObject::Connection> m_clientConnections;
    std::optional<quint64> m_lineCount;
    std::vector<quint64> m_markedLines; // ascending, 1-based
    QColor m_textColor;
    QColor m_alternateTextColor;
    QColor m_backgroundColor;
    QPointer<QHeaderView> m_tableHeaderView;
    qreal m_ruleThickness = 16.0;
    bool m_thicknessCorrectionPending = false;
};
