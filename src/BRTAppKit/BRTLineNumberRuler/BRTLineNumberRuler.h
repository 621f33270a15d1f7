// A vertical ruler that stands beside a QTableView (whose own vertical header
// is hidden) or a QPlainTextEdit / QTextEdit and shows the 1-based number of
// every visible row or text line, with markers behind the numbers of chosen
// lines. It draws only what is visible. For a table it needs just the row
// count (the list of rows is made only when a caller asks for it); for a
// text the start of every line, dropped on each edit and rebuilt when next
// asked for. Marked lines of a find cost a number each: their marker objects
// are made when asked for. The client is not owned; the ruler follows its
// scrolling, sizes and contents. Any other client gets background and
// separator only.
//
// Layout: place the ruler to the left of the client with no gap; lines are
// drawn wherever the client's viewport lies relative to the ruler, and the
// part of the ruler beside a table's horizontal header is its corner.
#pragma once

#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerMarker.h"

#include <QCborMap>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTableView>
#include <QTextCharFormat>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QPainter;
class QTextCursor;
class QTextDocument;

class BRTLineNumberRuler : public QWidget
{
    Q_OBJECT

public:
    // A ruler for `scrollView`, which is also its client view.
    explicit BRTLineNumberRuler(QAbstractScrollArea *scrollView, QWidget *parent = nullptr);
    // A ruler restored from the keyed archive encodeWithCoder() wrote, for
    // `scrollView`: the rule thickness, then "font", "textColor",
    // "alternateTextColor" and "backgroundColor". Markers, the line cache and
    // the header view are not archived: it starts without them. A colour
    // missing from the archive stays unset; a missing font is the default.
    BRTLineNumberRuler(const QCborMap &coder, QAbstractScrollArea *scrollView, QWidget *parent = nullptr);
    ~BRTLineNumberRuler() override;

    void encodeWithCoder(QCborMap &coder) const;

    QAbstractScrollArea *clientView() const { return m_clientView; }
    void setClientView(QAbstractScrollArea *clientView);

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

    // The number of lines: the client's current row count, or the number
    // of text lines (an empty text has one; so does the empty line after a
    // final line break). Asking for it notices a changed count and then
    // corrects the width on the next turn of the event loop when it is more
    // than a point off.
    quint64 lineCount();
    // The line cache: for a text, the character index at which each line
    // starts, ascending; for a table, the rows 0 to count - 1 (made only when
    // asked for, and again when the count changed). Another client keeps
    // what it had. Dropped by invalidateLineIndices() (and by each edit of a
    // text) and built again on the next request.
    const std::vector<qint64> &lineIndices();
    void invalidateLineIndices();
    // A text client's text changed: the line starts are counted again.
    void textDidChange();
    // The 0-based line holding the character at `index` (the text itself is
    // not consulted: the line starts are).
    quint64 lineNumberForCharacterIndexInText(qint64 index, const QString &text);

    // How numbers are drawn: the font with the text colour, or, on a
    // marker, with the alternate colour.
    QTextCharFormat textAttributes() const;
    QTextCharFormat markerTextAttributes() const;

    // The 1-based line under a y coordinate of the ruler (in its own units),
    // or NotFound.
    qint64 lineNumberForLocation(qreal y);

    // The width the ruler needs for the digits of its line count.
    qreal requiredThickness();
    qreal ruleThickness() const { return m_ruleThickness; }
    virtual void setRuleThickness(qreal thickness);

    // Markers. A line marker (BRTLineNumberRulerMarker) is kept under its
    // line, at most one per line, replacing the one there; a marker beyond
    // the last row is kept but not drawn, and markers stay on their line
    // numbers when rows change. Any other marker is kept in a list of its
    // own and drawn at its location, a y of the client's content (0 at the
    // top of its first row or of its text), with its image origin there on
    // the ruler's right edge.
    using Marker = std::shared_ptr<BRTRulerMarker>;
    std::shared_ptr<BRTLineNumberRulerMarker> markerAtLine(quint64 lineNumber);
    bool hasMarkerAtLine(quint64 lineNumber) const;
    // Empties both, then adds each in order; redisplays.
    void setMarkers(const QList<Marker> &markers);
    void addMarker(const Marker &marker);
    // A line marker takes away whatever marker its line has; any other is
    // removed from its list by identity.
    void removeMarker(const Marker &marker);
    // The other markers in the order added, then the line markers by line.
    QList<Marker> markers();
    // Removes every marker of both kinds and redisplays.
    void removeAllMarker();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Draws background, corner, markers and numbers; the rectangle is not
    // consulted (only visible rows are ever drawn).
    void drawHashMarksAndLabelsInRect(QPainter &painter, const QRectF &rect);

    // The ruler's own tag, drawn behind the number of a line marked with
    // addMarkedLines() at the given pixel ratio; none in this class.
    virtual QImage markerImage(qreal devicePixelRatio);
    // Where the tag is anchored: its image origin.
    static constexpr QPointF TagImageOrigin{0.0, 6.5};

    // Marks all of `lines` (any order, repeats allowed) that have no marker
    // yet with the ruler's own tag, and redisplays. A line marked this way
    // costs a number: its marker object is made when first asked for.
    void addMarkedLines(std::vector<quint64> lines);
    // The line markers made so far, which share the tag: for a new tag.
    QList<std::shared_ptr<BRTLineNumberRulerMarker>> lineMarkersShowingImage(const QImage &image) const;

    // The y of the client's viewport top, and of its header's top, in ruler
    // coordinates.
    qreal rowsTop() const;

private:
    QTableView *tableClient() const;
    QTextDocument *textClientDocument() const;
    QRect textClientCursorRect(const QTextCursor &cursor) const;
    qint64 textClientPositionAt(const QPoint &viewportPoint) const;
    void connectClient();
    void scheduleThicknessCorrection();
    void noteLineCount(quint64 lines);
    void drawTableRows(QPainter &painter, qreal top);
    void drawTextLines(QPainter &painter, qreal top);
    // One number, on its marker when the line has one.
    // At the client's y and height (in its pixels).
    void drawLine(QPainter &painter, quint64 line, qreal clientY, qreal clientHeight, const QImage &tag);
    void drawOtherMarkers(QPainter &painter, qreal rowsTop);
    // The viewport y of the client's content top (0 at the top of its first
    // row, or of its text).
    qreal clientContentTop() const;
    bool isTaggedLine(quint64 lineNumber) const;
    void untagLine(quint64 lineNumber);
    qreal ownY(qreal clientY) const;
    void drawCorner(QPainter &painter, qreal rowsTop);

    QPointer<QAbstractScrollArea> m_clientView;
    std::optional<std::vector<qint64>> m_lineIndices;
    QList<QMetaObject::Connection> m_clientConnections;
    std::optional<quint64> m_lineCount;
    // Line markers: those made, by line, and the lines marked with the
    // ruler's own tag whose marker is not made yet (ascending, 1-based). A
    // line is in at most one of them.
    std::map<quint64, std::shared_ptr<BRTLineNumberRulerMarker>> m_lineMarkers;
    std::vector<quint64> m_taggedLines;
    QList<Marker> m_otherMarkers;
    QColor m_textColor;
    QColor m_alternateTextColor;
    QColor m_backgroundColor;
    QPointer<QHeaderView> m_tableHeaderView;
    qreal m_ruleThickness = 16.0;
    bool m_thicknessCorrectionPending = false;
};
