/*
 * A horizontal scroller drawn along the widget's bottom 16 points: 30-wide arrows at both ends, a
 * slot between them, and a knob placed by the value. The value is a float in [0, 1];
 * integerValue() maps it onto 0 to numberOfIncrements, and the knob is drawn at that whole step. A
 * left press on an arrow emits action() at once and then on a timer until release. A press on the
 * knob records the grab point, and each drag sets the value and emits action(). Painting and hit
 * testing share rectForPart() and the arrow paths.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowScroller.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/Geometry.h"
#include "tabwright/platform/Gradient.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QColor white(qreal level, qreal alpha)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// The colours of arrows and knob in one state.
struct ColourSet
{
    QColor outline;
    Gradient body;
    Gradient gloss;
};

const ColourSet &pressedColours()
{
    // Pressed arrows get a light body. The key and non-key sets differ only in the alpha of the
    // outline and of the gloss.
    static const ColourSet set{white(1.0, 1.0), Gradient(white(0.8, 1.0), white(0.4, 1.0)),
                               Gradient(white(1.0, 0.3), white(1.0, 0.1))};
    return set;
}

const ColourSet &keyColours()
{
    static const ColourSet set{white(1.0, 0.5), Gradient(white(0.1, 1.0), white(0.0, 1.0)),
                               Gradient(white(1.0, 0.3), white(1.0, 0.1))};
    return set;
}

const ColourSet &notKeyColours()
{
    static const ColourSet set{white(1.0, 0.3), Gradient(white(0.1, 1.0), white(0.0, 1.0)),
                               Gradient(white(1.0, 0.3), white(1.0, 0.0))};
    return set;
}

// Gradients here run from the top edge down.
constexpr qreal TopToBottom = 270;

// Appends an arc the way the drawing code states it: angles in degrees in
// y-down coordinates, running from `start` to `end` with growing angle (so
// clockwise on screen), joined to the current point by a line.
void appendArc(QPainterPath &path, QPointF centre, qreal radius, qreal start, qreal end)
{
    qreal sweep = end - start;
    if (sweep < 0)
        sweep += 360;
    // QPainterPath counts degrees counter-clockwise on screen, so both angles are negated. Start
    // 90, end 270 runs from the bottom of the circle through its left to its top; start -90, end
    // 90 runs from the top through the right to the bottom.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -start, -sweep);
}

} // namespace

BRTCoverFlowScroller::BRTCoverFlowScroller(QWidget *parent)
    : QWidget(parent)
{
    m_repeatTimer.setSingleShot(false);
    connect(&m_repeatTimer, &QTimer::timeout, this, &BRTCoverFlowScroller::repeatArrow);
}

void BRTCoverFlowScroller::setNumberOfIncrements(quint64 n)
{
    m_numberOfIncrements = n;
    // The proportion is one over the increments plus one, so 4 increments give a knob a fifth of
    // the travel. With none it is 1, which paintEvent() treats as nothing to draw.
    m_knobProportion = n != 0 ? float(1.0 / double(n + 1)) : 1.0f;
    update();
}

qint64 BRTCoverFlowScroller::integerValue() const
{
    // floor(value x n) ranges from 0 to n inclusive; with 4 increments, 0.5 reads 2 and 1.0 reads
    // 4.
    return qint64(std::floor(m_floatValue * float(m_numberOfIncrements)));
}

void BRTCoverFlowScroller::setIntegerValue(qint64 v)
{
    if (m_numberOfIncrements == 0) {
        setFloatValue(0);
        return;
    }
    // A fixed 0.01 would be more than a step from 100 increments on, and the
    // value read back would run ahead of the one set.
    const double n = double(m_numberOfIncrements);
    const float value = float(v) / float(m_numberOfIncrements);
    // The nudge stops float rounding from reading one step low. For v = 1 of 3 it sets about
    // 0.3433, read back as floor(1.03) = 1. With 200 increments the nudge is 0.0025, half a step.
    // v = n overshoots 1, is clamped back, and still reads n.
    setFloatValue(float(double(value) + std::min(0.01, 0.5 / n)));
}

void BRTCoverFlowScroller::setFloatValue(float value)
{
    // NaN passes a clamp untouched and would make every step from it undefined.
    m_floatValue = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    update();
}

void BRTCoverFlowScroller::setKnobProportion(float proportion)
{
    m_knobProportion = std::clamp(proportion, 0.0f, 1.0f);
    update();
}

QRectF BRTCoverFlowScroller::rectForPart(Part part) const
{
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    // The slot is the bottom 16 points, inset 15 from each side; the arrow rects overlap its ends.
    const QRectF slot(15, h - 16, w - 30, 16);
    switch (part) {
    case KnobSlot:
        return slot;
    case DecrementLine:
        return QRectF(0, slot.y(), 30, slot.height());
    case IncrementLine:
        return QRectF(w - 30, slot.y(), 30, slot.height());
    case Knob: {
        // No increments, no knob: nothing is drawn, so nothing may be hit.
        if (m_numberOfIncrements == 0)
            return {};
        // The knob travels between x = 21 and w - 21, is at least 30 wide, and moves by whole
        // steps. For w = 300, 4 increments and proportion 0.2: the travel is 258, the knob and the
        // step are both 51.6, so integer value 2 puts the knob at 124.2 and value 4 ends it at w -
        // 21.
        const float travel = float((w - 21) - 21);
        const float knobWidth = std::max(m_knobProportion * travel, 30.0f);
        const float step = (travel - knobWidth) / float(m_numberOfIncrements);
        const float x = 21 + float(integerValue()) * step;
        return QRectF(x, slot.y(), knobWidth, slot.height());
    }
    case NoPart:
        break;
    }
    return {};
}

BRTCoverFlowScroller::Part BRTCoverFlowScroller::testPart(QPointF point) const
{
    // The arrows are tried before the knob, so an arrow wins where they overlap. Using paths makes
    // the rounded and hollowed ends count.
    if (leftArrowPath().contains(point))
        return DecrementLine;
    if (rightArrowPath().contains(point))
        return IncrementLine;
    if (Geometry::pointInRect(point, rectForPart(Knob)))
        return Knob;
    return NoPart;
}

QPainterPath BRTCoverFlowScroller::leftArrowPath() const
{
    const QRectF r = rectForPart(DecrementLine);
    const qreal cy = r.y() + r.height() / 2;
    const qreal radius = r.height() / 2;
    QPainterPath path;
    // Under the odd-even rule the second subpath, a half disc of radius 8 bulging in from the
    // inner edge, is cut out. The arrow thus has a round outer end and a hollow inner one, and
    // clicks in the hollow miss it.
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(r.x() + 8, r.y() + r.height());
    appendArc(path, QPointF(r.x() + 8, cy), radius, 90, 270);
    path.lineTo(r.x() + r.width(), r.y());
    path.lineTo(r.x() + r.width(), r.y() + r.height());
    path.moveTo(r.x() + r.width(), r.y());
    appendArc(path, QPointF(r.x() + r.width(), cy), radius, 90, 270);
    path.moveTo(r.x() + r.width(), r.y() + r.height());
    path.lineTo(r.x() + 8, r.y() + r.height());
    path.closeSubpath();
    return path;
}

QPainterPath BRTCoverFlowScroller::rightArrowPath() const
{
    // The left arrow turned over onto the other end.
    return QTransform(-1, 0, 0, 1, BRTNSViewExtension::drawingRect(*this).width(), 0).map(leftArrowPath());
}

QPainterPath BRTCoverFlowScroller::knobPath() const
{
    const QRectF r = rectForPart(Knob);
    const qreal cy = r.y() + r.height() / 2;
    const qreal radius = r.height() / 2;
    QPainterPath path;
    path.moveTo(r.x() + 8, r.y() + r.height());
    appendArc(path, QPointF(r.x() + 8, cy), radius, 90, 270);
    // The line leading into this arc forms the top edge, giving a stadium with half circles of
    // radius 8 at both ends.
    appendArc(path, QPointF(r.x() + r.width() - 8, cy), radius, -90, 90);
    path.moveTo(r.x() + 8, r.y() + r.height());
    path.lineTo(r.x() + r.width() - 8, r.y() + r.height());
    return path;
}

bool BRTCoverFlowScroller::isKeyWindow() const
{
    return isActiveWindow();
}

void BRTCoverFlowScroller::paintEvent(QPaintEvent *event)
{
    // Any part asked to be drawn again redraws the whole scroller (as much
    // of it as can be seen: a part hidden by its parent never comes).
    if (!visibleRegion().subtracted(event->region()).isEmpty())
        update();
    // A knob that fills the slot leaves nothing to scroll, and then nothing is drawn at all.
    if (m_knobProportion >= 1.0f)
        return;
    QPainter painter(this);
    BRTNSViewExtension::applyScale(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawKnobSlotInRect(painter, rectForPart(KnobSlot));
    drawArrowHighlight(painter, IncrementArrow, m_hitPart == IncrementLine);
    drawArrowHighlight(painter, DecrementArrow, m_hitPart == DecrementLine);
    drawKnob(painter);
}

void BRTCoverFlowScroller::drawKnobSlotInRect(QPainter &painter, const QRectF &rect) const
{
    const bool key = isKeyWindow();
    // Insetting by half a pixel puts the 1-pixel outline on pixel centres. The dark line one pixel
    // below the top edge reads as an inner shadow.
    const QRectF inset = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(inset, key ? white(1.0, 0.3) : white(1.0, 0.2));
    painter.setPen(QPen(key ? white(1.0, 0.5) : white(1.0, 0.3), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(inset);
    painter.fillRect(QRectF(rect.x(), rect.y() + 1, rect.width(), 1), white(0.0, 0.2));
}

void BRTCoverFlowScroller::drawArrowHighlight(QPainter &painter, Arrow arrow, bool pressed) const
{
    if (arrow != IncrementArrow && arrow != DecrementArrow)
        return;
    const bool right = arrow == IncrementArrow;
    const QRectF r = rectForPart(right ? IncrementLine : DecrementLine);
    const QPainterPath path = right ? rightArrowPath() : leftArrowPath();
    const ColourSet &colours = pressed ? pressedColours() : isKeyWindow() ? keyColours() : notKeyColours();

    painter.save();
    // The clip trims the wider gloss box to the arrow and keeps only the inner half of the 2-wide
    // stroke, so the outline shows 1 pixel wide.
    painter.setClipPath(path);
    colours.body.drawInBezierPath(painter, path, TopToBottom);
    const QRectF glossRect = right ? QRectF(r.x() - 24, r.y(), r.width() + 20, r.height() / 2)
                                   : QRectF(r.x() + 4, r.y(), r.width() + 20, r.height() / 2);
    QPainterPath gloss;
    gloss.addRoundedRect(glossRect, 8, 4);
    colours.gloss.drawInBezierPath(painter, gloss, TopToBottom);
    painter.strokePath(path, QPen(colours.outline, 2));
    painter.restore();

    const qreal cy = r.y() + r.height() / 2;
    QPolygonF triangle;
    // The triangle points outward, with its tip 9 and its base 15 from the outer edge. It is drawn
    // after restore(), so it is not clipped.
    if (right)
        triangle << QPointF(r.x() + r.width() - 9, cy) << QPointF(r.x() + r.width() - 15, r.y() + 5)
                 << QPointF(r.x() + r.width() - 15, r.y() + r.height() - 5);
    else
        triangle << QPointF(r.x() + 9, cy) << QPointF(r.x() + 15, r.y() + 5)
                 << QPointF(r.x() + 15, r.y() + r.height() - 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.outline);
    painter.drawPolygon(triangle);
}

void BRTCoverFlowScroller::drawKnob(QPainter &painter) const
{
    const QRectF r = rectForPart(Knob);
    const QPainterPath path = knobPath();
    const ColourSet &colours = isKeyWindow() ? keyColours() : notKeyColours();
    painter.save();
    painter.setClipPath(path);
    colours.body.drawInBezierPath(painter, path, TopToBottom);
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(r.x() + 4, r.y(), r.width() - 8, r.height() / 2), 8, 4);
    colours.gloss.drawInBezierPath(painter, gloss, TopToBottom);
    painter.strokePath(path, QPen(colours.outline, 2));
    painter.restore();
}

void BRTCoverFlowScroller::mousePressEvent(QMouseEvent *event)
{
    // Ignored presses go to the parent; a press on no part is still taken and does nothing.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    const QPointF point = BRTNSViewExtension::pointFromFrame(*this, event->position());
    const Part part = testPart(point);
    if (part == NoPart)
        return;
    m_hitPart = part;
    update();
    if (part == Knob) {
        // Keeping the offset from the knob's left edge holds the pressed spot under the pointer
        // while dragging.
        m_knobGrabOffset = point.x() - rectForPart(Knob).x();
        emit action();
        return;
    }
    emit action();
    // repeatArrow() later switches the timer from the delay to the repeat interval, and the next
    // press restarts it with the delay.
    m_repeatTimer.start(AutoRepeatDelay);
}

void BRTCoverFlowScroller::repeatArrow()
{
    m_repeatTimer.setInterval(AutoRepeatInterval);
    emit action();
}

void BRTCoverFlowScroller::mouseMoveEvent(QMouseEvent *event)
{
    if (m_hitPart != Knob)
        return;
    const QRectF knob = rectForPart(Knob);
    const qreal travel = (BRTNSViewExtension::drawingRect(*this).width() - 21.0) - 21.0;
    const qreal room = travel - knob.width();
    // With the knob as wide as its travel there is no room to move it and nothing to divide by.
    if (room <= 0)
        return;
    const qreal knobX = BRTNSViewExtension::pointFromFrame(*this, event->position()).x() - m_knobGrabOffset;
    // The knob's left edge maps linearly onto [0, 1]. With room 206.4, a left edge at 124.2 gives
    // 0.5, and the knob is then drawn at whole step 2.
    setFloatValue(float(std::clamp((knobX - 21) / room, 0.0, 1.0)));
    emit action();
}

void BRTCoverFlowScroller::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button presses a part; another button's release leaves
    // a drag or a held arrow going.
    if (event->button() != Qt::LeftButton)
        return;
    // Stopping the timer ends arrow repeat; clearing the part removes the pressed highlight and
    // ends a knob drag.
    m_repeatTimer.stop();
    if (m_hitPart != NoPart) {
        m_hitPart = NoPart;
        update();
    }
}

void BRTCoverFlowScroller::changeEvent(QEvent *event)
{
    // The colours depend on whether the window is active, so an activation change repaints.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}
