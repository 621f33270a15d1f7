// The dark horizontal scroller under a cover-flow row: rounded arrows at both
// ends, a slot between them and a capsule knob whose width shows one step's
// share of the range. Its value is a whole step from 0 to its number of
// increments. It tracks the mouse itself (arrows repeat while held, the knob
// drags) and emits action() with hitPart() telling which part sent it.
// Coordinates are the widget's own, y down.
#pragma once

#include <QPainterPath>
#include <QTimer>
#include <QWidget>

class BRTCoverFlowScroller : public QWidget
{
    Q_OBJECT

public:
    // The part codes of a scroller; the page parts are never produced.
    enum Part { NoPart = 0, Knob = 2, DecrementLine = 4, IncrementLine = 5, KnobSlot = 6 };
    // Arrow codes of drawArrowHighlight().
    enum Arrow { IncrementArrow = 0, DecrementArrow = 1 };

    explicit BRTCoverFlowScroller(QWidget *parent = nullptr);

    quint64 numberOfIncrements() const { return m_numberOfIncrements; }
    // Also sets the knob proportion to 1 / (n + 1), or 1 with no increments.
    void setNumberOfIncrements(quint64 n);

    qint64 integerValue() const;
    // Stores v / n plus half a step (at most 0.01), so that integerValue()
    // answers v again for any n; 0 with no increments.
    void setIntegerValue(qint64 v);

    float floatValue() const { return m_floatValue; }
    void setFloatValue(float value);
    float knobProportion() const { return m_knobProportion; }
    void setKnobProportion(float proportion);

    // The part being tracked, NoPart between presses.
    Part hitPart() const { return m_hitPart; }

    QRectF rectForPart(Part part) const;
    // The part under `point`: an arrow by its path, then the knob by its
    // rectangle (its right and bottom edges outside), else NoPart.
    Part testPart(QPointF point) const;
    QPainterPath leftArrowPath() const;
    QPainterPath rightArrowPath() const;
    QPainterPath knobPath() const;

    // How long an arrow waits before it repeats, and then between repeats.
    static constexpr int AutoRepeatDelay = 350;
    static constexpr int AutoRepeatInterval = 60;

signals:
    void action();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void drawKnobSlotInRect(QPainter &painter, const QRectF &rect) const;
    void drawArrowHighlight(QPainter &painter, Arrow arrow, bool pressed) const;
    void drawKnob(QPainter &painter) const;
    bool isKeyWindow() const;
    void repeatArrow();

    quint64 m_numberOfIncrements = 0;
    float m_floatValue = 0;
    float m_knobProportion = 1;
    Part m_hitPart = NoPart;
    // Where in the knob the drag took hold.
    qreal m_knobGrabOffset = 0;
    QTimer m_repeatTimer;
};
