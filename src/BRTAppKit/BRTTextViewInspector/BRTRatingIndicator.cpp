/*
 * Draws and edits a 0-to-5 star rating. Mouse presses and left-button drags turn a point into a
 * rating through ratingAt, and the arrow keys step the current value; both paths go through
 * choose, which calls setRating and then emits ratingChosen. setRating clamps, repaints and emits
 * ratingChanged, so a change made by the user emits both signals while a change set in code emits
 * only ratingChanged. Painting and hit-testing share starRect, so a click lands on the star it is
 * drawn over. m_tracking is true from a left press to its release and is passed to the highlight
 * rule.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTRatingIndicator.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTLevelIndicatorCellExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {

// Ten corners, 36 degrees apart, alternate between the outer radius and 0.45 of it, starting at
// -90 degrees (straight up, as y grows downward); a 14 by 14 rectangle gives radii 7 and 3.15.
QPainterPath starPath(const QRectF &rect)
{
    QPainterPath path;
    const QPointF centre = rect.center();
    const qreal outer = std::min(rect.width(), rect.height()) / 2;
    const qreal inner = outer * 0.45;
    for (int point = 0; point < 10; ++point) {
        const qreal radius = point % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + point * 36.0);
        const QPointF corner(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (point == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

} // namespace

BRTRatingIndicator::BRTRatingIndicator(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Starts at the same 96 by 14 that sizeHint answers.
    resize(96, 14);
}

void BRTRatingIndicator::setRating(int rating)
{
    // An equal value returns before repainting or signalling: setRating(9) on a rating of 5 clamps
    // to 5 and does nothing.
    rating = std::clamp(rating, 0, MaximumRating);
    if (rating == m_rating)
        return;
    m_rating = rating;
    update();
    emit ratingChanged();
}

void BRTRatingIndicator::setEditable(bool editable)
{
    m_editable = editable;
    // A read-only indicator takes no keyboard focus, so the arrow keys do not reach it.
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

bool BRTRatingIndicator::isHighlighted() const
{
    return BRTExtension::isHighlighted(BRTExtension::LevelIndicatorStyle::Rating, m_tracking);
}

QRectF BRTRatingIndicator::starRect(int index) const
{
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    // The side is the smaller of the height and a fifth of the width, so five squares fit side by
    // side; bounds of 96 by 14 give side 14, star 2 from x 28 to 42, vertically centred.
    const qreal side = std::min<qreal>(bounds.height(), bounds.width() / qreal(MaximumRating));
    return QRectF(index * side, (bounds.height() - side) / 2, side, side);
}

QSize BRTRatingIndicator::sizeHint() const
{
    return QSize(96, 14);
}

void BRTRatingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BRTNSViewExtension::applyScale(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Filled stars, in the highlight colour when highlighted; the empty
    // places as small dots.
    const QColor filled = palette().color(QPalette::Active, isHighlighted() ? QPalette::Highlight : QPalette::WindowText);
    const QColor empty = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    for (int index = 0; index < MaximumRating; ++index) {
        // Each star is inset one pixel on every side, so neighbouring stars do not touch.
        const QRectF rect = starRect(index).adjusted(1, 1, -1, -1);
        if (index < m_rating) {
            // When disabled, filled stars take the dim colour of the empty places.
            painter.fillPath(starPath(rect), isEnabled() ? filled : empty);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(empty);
            painter.drawEllipse(rect.center(), 1.5, 1.5);
        }
    }
}

// Answers index + 1 for the first star whose right edge lies past the point, or 0 within the first
// quarter of star 0; with side 14, x 3 gives 0, x 5 gives 1, x 30 gives 3, and points past the
// last star give 5.
int BRTRatingIndicator::ratingAt(const QPointF &point) const
{
    for (int index = 0; index < MaximumRating; ++index)
        if (point.x() < starRect(index).right())
            return point.x() < starRect(0).left() + starRect(0).width() * 0.25 ? 0 : index + 1;
    return MaximumRating;
}

void BRTRatingIndicator::choose(int rating)
{
    rating = std::clamp(rating, 0, MaximumRating);
    // Clamping lets the keys stop at 0 and 5; a read-only or disabled indicator, or an unchanged
    // value, emits nothing.
    if (!m_editable || !isEnabled() || rating == m_rating)
        return;
    setRating(rating);
    emit ratingChosen();
}

void BRTRatingIndicator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Set even when the indicator is not editable, since it only feeds the highlight rule.
    m_tracking = true;
    choose(ratingAt(BRTNSViewExtension::pointFromFrame(*this, event->position())));
}

void BRTRatingIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}

void BRTRatingIndicator::mouseMoveEvent(QMouseEvent *event)
{
    // Each move with the left button held picks again; moves over the same star are silent because
    // choose ignores an unchanged rating.
    if (event->buttons() & Qt::LeftButton)
        choose(ratingAt(BRTNSViewExtension::pointFromFrame(*this, event->position())));
}

void BRTRatingIndicator::keyPressEvent(QKeyEvent *event)
{
    // Left and Down step down, Right and Up step up; any other key goes to QWidget.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        choose(m_rating - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        choose(m_rating + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
