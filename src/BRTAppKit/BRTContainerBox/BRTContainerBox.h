// A plain view that paints its bounds with one colour or with a vertical
// two-colour gradient and strokes any of its four sides in a border colour;
// other widgets are placed inside it. It has no state beyond its settings,
// and the setters only store: the caller repaints a box already on screen.
// Owned by its parent widget.
//
// Drawing follows the box's own geometry: the gradient leaves the leftmost
// point column to the parent, a side line runs along the bounds edge so only
// its inner half shows, and with all four sides on one inner one-point frame
// is drawn instead, whatever the widths.
#pragma once

#include <QCborMap>
#include <QColor>
#include <QPainterPath>
#include <QWidget>

class BRTContainerBox : public QWidget
{
    Q_OBJECT

public:
    // With the default settings: palette colours, no gradient, all four
    // sides at width 1.
    explicit BRTContainerBox(QWidget *parent = nullptr);
    explicit BRTContainerBox(const QRect &frame, QWidget *parent = nullptr);
    // From an archive written by encodeWithCoder(): missing colours stay
    // invalid, missing switches off, and all four widths 0 (hairlines).
    explicit BRTContainerBox(const QCborMap &coder, QWidget *parent = nullptr);
    void encodeWithCoder(QCborMap &coder) const;

    // An invalid colour paints nothing.
    QColor backgroundColor() const { return m_backgroundColor; } // fill; the gradient's top colour
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    QColor secondBackgroundColor() const { return m_secondBackgroundColor; } // the gradient's bottom colour
    void setSecondBackgroundColor(const QColor &color) { m_secondBackgroundColor = color; }

    bool hasGradient() const { return m_hasGradient; }
    void setHasGradient(bool hasGradient) { m_hasGradient = hasGradient; }
    bool hasTopLine() const { return m_hasTopLine; }
    void setHasTopLine(bool hasLine) { m_hasTopLine = hasLine; }
    bool hasBottomLine() const { return m_hasBottomLine; }
    void setHasBottomLine(bool hasLine) { m_hasBottomLine = hasLine; }
    bool hasLeftLine() const { return m_hasLeftLine; }
    void setHasLeftLine(bool hasLine) { m_hasLeftLine = hasLine; }
    bool hasRightLine() const { return m_hasRightLine; }
    void setHasRightLine(bool hasLine) { m_hasRightLine = hasLine; }

    // Stroke widths in points; 0 is the thinnest line the device shows, and
    // so is a negative width.
    double topLineWidth() const { return m_topLineWidth; }
    void setTopLineWidth(double width) { m_topLineWidth = width; }
    double bottomLineWidth() const { return m_bottomLineWidth; }
    void setBottomLineWidth(double width) { m_bottomLineWidth = width; }
    double leftLineWidth() const { return m_leftLineWidth; }
    void setLeftLineWidth(double width) { m_leftLineWidth = width; }
    double rightLineWidth() const { return m_rightLineWidth; }
    void setRightLineWidth(double width) { m_rightLineWidth = width; }

    // A straight segment from `from` to `to`.
    static QPainterPath bezierPathWithLineFromTo(const QPointF &from, const QPointF &to);

protected:
    // The shape of each side line; a subclass may supply another one.
    virtual QPainterPath sideLineFromTo(const QPointF &from, const QPointF &to) const;

    void paintEvent(QPaintEvent *event) override;

private:
    void drawBox(QPainter &painter, const QRectF &bounds) const;
    void strokeSide(QPainter &painter, const QPointF &from, const QPointF &to, double width) const;

    QColor m_backgroundColor;
    QColor m_borderColor;
    QColor m_secondBackgroundColor;
    bool m_hasGradient = false;
    bool m_hasTopLine = true;
    bool m_hasBottomLine = true;
    bool m_hasLeftLine = true;
    bool m_hasRightLine = true;
    double m_topLineWidth = 1.0;
    double m_bottomLineWidth = 1.0;
    double m_leftLineWidth = 1.0;
    double m_rightLineWidth = 1.0;
};
