/*
 * A two-arrow stepper: a press in one half steps the value by m_increment and sends the target
 * action, wrapping or stopping at the limits. Holding the left button repeats the step after a
 * pause, at a faster pace, while the pointer stays on the pressed arrow. setValue clamps into the
 * limits and emits valueChanged only on a real change. m_tracked and m_pointerInside drive both
 * the repeat and the pressed-half shading in paintEvent; stopTracking clears them on release or
 * when disabled.
 */
#include "tabwright/BRTAppKit/KQSmallDateControl/Stepper.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

using namespace tabwright;

namespace {
// The pause before a held arrow starts repeating, then the pace.
constexpr int FirstRepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 60;
} // namespace

Stepper::Stepper(QWidget *parent)
    : QWidget(parent), m_repeat(new QTimer(this))
{
    // A press leaves the focus where it was, so an editor elsewhere keeps its edit open.
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    connect(m_repeat, &QTimer::timeout, this, &Stepper::repeat);
}

QSize Stepper::sizeHint() const
{
    return QSize(13, 22);
}

void Stepper::setValue(double value)
{
    // The upper bound is never below the lower, as std::clamp requires; when max is below min, min
    // wins: min 5, max 3, value 9 gives 5.
    value = std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void Stepper::setMinValue(double minValue)
{
    // The current value is clamped again into the new limits and reported if it moved.
    m_minValue = minValue;
    setValue(m_value);
}

void Stepper::setMaxValue(double maxValue)
{
    m_maxValue = maxValue;
    setValue(m_value);
}

void Stepper::step(Arrow arrow)
{
    if (arrow == NoArrow)
        return;
    double next = m_value + (arrow == Up ? m_increment : -m_increment);
    // With min 1, max 12, increment 1 and value 12, Up gives 13: 1 when wrapping, else 12.
    if (next > m_maxValue)
        next = m_valueWraps ? m_minValue : m_maxValue;
    else if (next < m_minValue)
        next = m_valueWraps ? m_maxValue : m_minValue;
    setValue(next);
    // The action is sent on every step, even one that leaves the value unchanged at a limit.
    m_targetAction.send(this);
}

Stepper::Arrow Stepper::arrowAt(const QPointF &point) const
{
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    if (!bounds.contains(point))
        return NoArrow;
    return point.y() < bounds.height() / 2.0 ? Up : Down;
}

void Stepper::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press outside both halves tracks nothing: step ignores NoArrow and no repeat starts.
    m_tracked = arrowAt(BRTNSViewExtension::pointFromFrame(*this, event->position()));
    m_pointerInside = m_tracked != NoArrow;
    step(m_tracked);
    if (m_tracked != NoArrow && m_autorepeat)
        m_repeat->start(FirstRepeatDelayMs);
    update();
}

void Stepper::mouseMoveEvent(QMouseEvent *event)
{
    // Moving onto the other arrow counts as outside; only the pressed arrow keeps the repeat
    // going.
    const bool inside =
        m_tracked != NoArrow && arrowAt(BRTNSViewExtension::pointFromFrame(*this, event->position())) == m_tracked;
    if (inside != m_pointerInside) {
        m_pointerInside = inside;
        update();
    }
}

void Stepper::mouseReleaseEvent(QMouseEvent *event)
{
    // The left button holds an arrow down; another button's release does
    // not let it go.
    if (event->button() == Qt::LeftButton)
        stopTracking();
}

void Stepper::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopTracking();
    QWidget::changeEvent(event);
}

void Stepper::repeat()
{
    // The first timeout comes after 400 ms; from then on every 60 ms until stopTracking.
    m_repeat->setInterval(RepeatIntervalMs);
    // Repeats pause while the pointer is off the arrow it pressed.
    if (m_pointerInside)
        step(m_tracked);
}

void Stepper::stopTracking()
{
    m_repeat->stop();
    m_tracked = NoArrow;
    m_pointerInside = false;
    update();
}

void Stepper::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal middle = box.center().y();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Mid));
    painter.setBrush(palette().color(group, QPalette::Button));
    painter.drawRoundedRect(box, 3, 3);
    // The pressed half is shaded by drawing the same rounded rect again in Mid, clipped to that
    // half, so its rounded corners stay.
    if (m_tracked != NoArrow && m_pointerInside) {
        const QRectF half = m_tracked == Up ? QRectF(box.left(), box.top(), box.width(), middle - box.top())
                                            : QRectF(box.left(), middle, box.width(), box.bottom() - middle);
        painter.save();
        painter.setClipRect(half);
        painter.setBrush(palette().color(group, QPalette::Mid));
        painter.drawRoundedRect(box, 3, 3);
        painter.restore();
    }
    painter.drawLine(QPointF(box.left() + 2, middle), QPointF(box.right() - 2, middle));

    // Two small triangles, each centred in its half.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(group, QPalette::ButtonText));
    const qreal cx = box.center().x();
    // The arrow's half-width is at most 3.5 and a third of the width: a box 12 wide gives min(3.5,
    // 4) = 3.5.
    const qreal w = std::min<qreal>(3.5, box.width() / 3);
    const qreal upY = (box.top() + middle) / 2, downY = (middle + box.bottom()) / 2;
    QPainterPath arrows;
    // The up triangle's tip has the smaller y, w/2 above its centre line and its base w/2 below;
    // the down triangle is its mirror image.
    arrows.addPolygon(QPolygonF{QPointF(cx - w, upY + w / 2), QPointF(cx + w, upY + w / 2), QPointF(cx, upY - w / 2)});
    arrows.closeSubpath();
    arrows.addPolygon(QPolygonF{QPointF(cx - w, downY - w / 2), QPointF(cx + w, downY - w / 2), QPointF(cx, downY + w / 2)});
    arrows.closeSubpath();
    painter.drawPath(arrows);
}
