/*
 * Draws a rounded box with a title tab and places a child content widget under that tab. Geometry
 * is worked out in y-up drawing coordinates of the box's scaled size. outlineRect() and
 * titleRect() give the rectangles, and the two path builders turn them into shapes. paintEvent()
 * fills the face, fills the tab, strokes the border and then draws the title in y-down
 * coordinates. layOutContentView() repeats the title path's tab-bottom sum so the content starts
 * below the tab, and runs on resize and whenever the title or its font changes the title
 * rectangle.
 */
#include "tabwright/BRTAppKit/BRTRoundedBox/BRTRoundedBox.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/SystemColors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/YUpCoordinates.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace tabwright;

namespace {

constexpr double CornerRadius = 4.0;

// Whole points: the smallest rectangle of whole coordinates holding `rect`.
QRectF integralRect(const QRectF &rect)
{
    if (rect.isEmpty())
        return QRectF();
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

// Cut toward zero to a whole number.
double whole(double value)
{
    return std::trunc(value);
}

} // namespace

// The content view must exist before setDefaults(), because setTitleFont() reaches it through
// layOutContentView().
BRTRoundedBox::BRTRoundedBox(QWidget *parent) : QFrame(parent), m_contentView(new QWidget(this))
{
    setDefaults();
}

BRTRoundedBox::BRTRoundedBox(const QRect &frame, QWidget *parent) : BRTRoundedBox(parent)
{
    setGeometry(frame);
}

void BRTRoundedBox::setDefaults()
{
    m_borderWidth = 2.0;
    setBorderColor(systemColor(SystemColor::Gray));
    setTitleColor(Qt::white);
    setBackgroundColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(11); // one point per pixel, as the box is laid out
    setTitleFont(font);
    setDrawsFullTitleBar(false);
    setSelected(false);
}

void BRTRoundedBox::setTitle(const QString &title)
{
    m_title = title;
    layOutContentView();
    update();
}

void BRTRoundedBox::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    layOutContentView();
    update();
}

// Only repainted: layOutContentView() does not read this flag, so the content keeps its place
// whether a tab or a full bar is drawn.
void BRTRoundedBox::setDrawsFullTitleBar(bool full)
{
    m_drawsFullTitleBar = full;
    update();
}

void BRTRoundedBox::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void BRTRoundedBox::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void BRTRoundedBox::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

// Fills the tab and strokes the border, so a selected box shows both in the selection colour.
QColor BRTRoundedBox::tabColor() const
{
    return m_selected ? systemColor(SystemColor::AlternateSelectedControl) : m_borderColor;
}

QRectF BRTRoundedBox::outlineRect(const QSizeF &size) const
{
    // Example: size 100 x 60, border 2: inset to (1, 1, 98, 58), already whole, then shifted to
    // (1.5, 1.5, 98, 58).
    const double half = m_borderWidth / 2;
    return integralRect(QRectF(QPointF(0, 0), size).adjusted(half, half, -half, -half)).translated(0.5, 0.5);
}

QRectF BRTRoundedBox::titleRect(const QSizeF &size) const
{
    // In y-up terms the title sits two border widths below the top and border + 4 in from the
    // left, never wider than the box less that padding on both sides. Example: 100 x 60, border 2,
    // text 40 x 14 gives (6, 42, 44, 14).
    const QFontMetricsF metrics(m_titleFont);
    const QSizeF text(metrics.horizontalAdvance(m_title), metrics.height());
    const double pad = m_borderWidth + 4;
    return QRectF(pad, size.height() - text.height() - 2 * m_borderWidth,
                  qMin(text.width() + 2 * m_borderWidth, size.width() - 2 * pad), text.height());
}

BezierPath BRTRoundedBox::outlinePathWithinRect(const QRectF &r)
{
    // Truncation drops the half point again: (1.5, 1.5, 98, 58) gives left 1, right 99, bottom 1,
    // top 59 and midpoints 50 and 30. The path starts at the bottom middle and goes round each
    // corner in turn.
    const double left = whole(r.x());
    const double right = whole(r.x() + r.width());
    const double midX = whole(r.x() + r.width() * 0.5);
    const double bottom = whole(r.y());
    const double top = whole(r.y() + r.height());
    const double midY = whole(r.y() + r.height() * 0.5);
    BezierPath path;
    path.moveTo(QPointF(midX, bottom));
    path.appendArcFromPointToPoint(QPointF(right, bottom), QPointF(right, midY), CornerRadius);
    path.appendArcFromPointToPoint(QPointF(right, top), QPointF(midX, top), CornerRadius);
    path.appendArcFromPointToPoint(QPointF(left, top), QPointF(left, midY), CornerRadius);
    path.appendArcFromPointToPoint(QPointF(left, bottom), QPointF(midX, bottom), CornerRadius);
    path.closePath();
    return path;
}

BezierPath BRTRoundedBox::titlePathWithinRectCornerRadiusTitleRect(const QRectF &r, double radius,
                                                                   const QRectF &tr) const
{
    const double left = whole(r.x());
    const double top = whole(r.y() + r.height());
    // The tab reaches as far below the title as the outline's top lies above it. With top 59 and
    // the title spanning 42 to 56, the tab bottom is 42 - 3 = 39.
    const double tabBottom = whole(tr.y() - (top - (tr.y() + tr.height())));
    BezierPath path;
    path.moveTo(QPointF(left, tabBottom));
    // A tab is drawn only when the outline is at least 20 wider than the title and no full bar is
    // asked for. Width 98 against 44 qualifies; a box 60 wide (58 against 44) gets the full bar.
    if (r.width() - tr.width() >= 20 && !m_drawsFullTitleBar) {
        // Leaves the same margin right of the title as left of it: 1 + 44 + 2 x 4.5 = 54.
        const double tabRight = whole(left + tr.width() + 2 * (tr.x() - r.x()));
        path.appendArcFromPointToPoint(QPointF(tabRight, tabBottom), QPointF(tabRight, top), radius);
        path.lineTo(QPointF(tabRight, top));
    } else {
        const double right = r.x() + r.width();
        path.lineTo(QPointF(right, tabBottom));
        path.appendArcFromPointToPoint(QPointF(right, top), QPointF(right - r.width() * 0.5, top), radius);
    }
    path.appendArcFromPointToPoint(QPointF(left, top), QPointF(left, tabBottom), radius);
    path.closePath();
    return path;
}

void BRTRoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF size = BRTNSViewExtension::applyScale(painter, *this).size();
    const QRectF r = outlineRect(size);
    const QRectF tr = titleRect(size);
    const BezierPath outline = outlinePathWithinRect(r);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // Saved and restored so the title is drawn in the widget's own y-down coordinates, its
    // rectangle converted with rectFromYUp().
    painter.setTransform(YUp::yUpTransform(size.height()), true);
    // Face first, then the tab, then the border stroked over both.
    painter.fillPath(outline.toPainterPath(), m_backgroundColor);
    painter.fillPath(titlePathWithinRectCornerRadiusTitleRect(r, CornerRadius, tr).toPainterPath(), tabColor());
    if (m_borderWidth > 0)
        painter.strokePath(outline.toPainterPath(), QPen(tabColor(), m_borderWidth));
    painter.restore();

    const QRectF titleBox = YUp::rectFromYUp(tr, size.height());
    const QFontMetricsF metrics(m_titleFont);
    painter.setFont(m_titleFont);
    painter.setPen(m_titleColor);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_title, Qt::ElideRight, titleBox.width()));
}

void BRTRoundedBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layOutContentView();
}

// Under the title tab, inside the border.
void BRTRoundedBox::layOutContentView()
{
    const QSizeF size = BRTNSViewExtension::drawingRect(*this).size();
    const QRectF r = outlineRect(size);
    const QRectF tr = titleRect(size);
    const double top = whole(r.y() + r.height());
    const double tabBottom = whole(tr.y() - (top - (tr.y() + tr.height())));
    // With the numbers above: inset 4 and tab bottom 39 give (4, 23, 92, 33) y-down, which is 2
    // below the tab and 4 above the bottom edge.
    const double inset = m_borderWidth + 2;
    const QRectF content(inset, size.height() - tabBottom + 2, size.width() - 2 * inset,
                         tabBottom - 2 - inset);
    m_contentView->setGeometry(BRTNSViewExtension::rectToFrame(*this, content));
}
