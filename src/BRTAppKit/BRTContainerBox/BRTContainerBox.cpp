/*
 * Paints a view's background and borders from stored settings. paintEvent scales the painter and
 * hands the resulting bounds to drawBox, which fills a two-colour gradient or a flat colour, then
 * draws the border. With all four sides on, the border is one odd-even frame; otherwise each
 * enabled side is stroked alone through strokeSide, which gets its path from the virtual
 * sideLineFromTo. encodeWithCoder writes the colours and switches but no widths, so an archived
 * box comes back with hairline sides.
 */
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/Gradient.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/SystemColors.h"

#include <QPainter>
#include <QPen>

using namespace tabwright;

namespace {

// Read by the archive constructor and written by encodeWithCoder; the four widths have no key.
const QString BackgroundColorKey = QStringLiteral("backgroundColor");
const QString BorderColorKey = QStringLiteral("borderColor");
const QString SecondBackgroundColorKey = QStringLiteral("secondBackgroundColor");
const QString HasGradientKey = QStringLiteral("hasGradient");
const QString HasLeftLineKey = QStringLiteral("hasLeftLine");
const QString HasRightLineKey = QStringLiteral("hasRightLine");
const QString HasTopLineKey = QStringLiteral("hasTopLine");
const QString HasBottomLineKey = QStringLiteral("hasBottomLine");

} // namespace

BRTContainerBox::BRTContainerBox(QWidget *parent)
    : BRTContainerBox(QRect(), parent)
{
}

BRTContainerBox::BRTContainerBox(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    // A light control face, edged in the control shadow, shading into the
    // face of an unfocused selection.
    , m_backgroundColor(systemColor(SystemColor::ControlHighlight))
    , m_borderColor(systemColor(SystemColor::ControlShadow))
    , m_secondBackgroundColor(systemColor(SystemColor::SecondarySelectedControl))
{
    // The one-argument constructor passes QRect(), which is invalid, so it leaves the geometry to
    // the parent's layout.
    if (frame.isValid())
        setGeometry(frame);
}

BRTContainerBox::BRTContainerBox(const QCborMap &coder, QWidget *parent)
    : QWidget(parent)
    , m_backgroundColor(KeyedArchive::decodeColorForKey(coder, BackgroundColorKey))
    , m_borderColor(KeyedArchive::decodeColorForKey(coder, BorderColorKey))
    , m_secondBackgroundColor(KeyedArchive::decodeColorForKey(coder, SecondBackgroundColorKey))
    , m_hasGradient(KeyedArchive::decodeBoolForKey(coder, HasGradientKey))
    , m_hasTopLine(KeyedArchive::decodeBoolForKey(coder, HasTopLineKey))
    , m_hasBottomLine(KeyedArchive::decodeBoolForKey(coder, HasBottomLineKey))
    , m_hasLeftLine(KeyedArchive::decodeBoolForKey(coder, HasLeftLineKey))
    , m_hasRightLine(KeyedArchive::decodeBoolForKey(coder, HasRightLineKey))
    , m_topLineWidth(0)
    , m_bottomLineWidth(0)
    , m_leftLineWidth(0)
    , m_rightLineWidth(0)
{
}

void BRTContainerBox::encodeWithCoder(QCborMap &coder) const
{
    KeyedArchive::encodeColorForKey(coder, BackgroundColorKey, m_backgroundColor);
    KeyedArchive::encodeColorForKey(coder, BorderColorKey, m_borderColor);
    KeyedArchive::encodeColorForKey(coder, SecondBackgroundColorKey, m_secondBackgroundColor);
    KeyedArchive::encodeBoolForKey(coder, HasGradientKey, m_hasGradient);
    KeyedArchive::encodeBoolForKey(coder, HasLeftLineKey, m_hasLeftLine);
    KeyedArchive::encodeBoolForKey(coder, HasRightLineKey, m_hasRightLine);
    KeyedArchive::encodeBoolForKey(coder, HasTopLineKey, m_hasTopLine);
    KeyedArchive::encodeBoolForKey(coder, HasBottomLineKey, m_hasBottomLine);
}

QPainterPath BRTContainerBox::bezierPathWithLineFromTo(const QPointF &from, const QPointF &to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

QPainterPath BRTContainerBox::sideLineFromTo(const QPointF &from, const QPointF &to) const
{
    return bezierPathWithLineFromTo(from, to);
}

void BRTContainerBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBox(painter, BRTNSViewExtension::applyScale(painter, *this));
}

void BRTContainerBox::drawBox(QPainter &painter, const QRectF &bounds) const
{
    // The sides are stroked from (0, 0) to (w, h), using only the bounds' size.
    const qreal w = bounds.width();
    const qreal h = bounds.height();

    if (m_hasGradient) {
        // Bottom edge in the second colour, top edge in the first; the
        // leftmost point column stays the parent's.
        const Gradient gradient(m_secondBackgroundColor.isValid() ? m_secondBackgroundColor : QColor(Qt::transparent),
                                m_backgroundColor.isValid() ? m_backgroundColor : QColor(Qt::transparent));
        gradient.drawInRect(painter, QRectF(1, 0, w - 1, h), 90);
    } else if (m_backgroundColor.isValid()) {
        painter.fillRect(bounds, m_backgroundColor);
    }

    // Without a border colour no side is drawn, whatever the switches say.
    if (!m_borderColor.isValid())
        return;
    if (m_hasTopLine && m_hasBottomLine && m_hasLeftLine && m_hasRightLine) {
        QPainterPath frame;
        // Odd-even filling of the outer rectangle and the one-point inset leaves just a one-point
        // ring; for a 100 by 20 box it covers x 0 to 1, x 99 to 100, and the same along y. The
        // four widths play no part here.
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRect(bounds);
        frame.addRect(bounds.adjusted(1, 1, -1, -1));
        painter.fillPath(frame, m_borderColor);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hasTopLine)
        strokeSide(painter, QPointF(0, 0), QPointF(w, 0), m_topLineWidth);
    if (m_hasBottomLine)
        strokeSide(painter, QPointF(0, h), QPointF(w, h), m_bottomLineWidth);
    // The left and right sides run bottom to top; with flat caps a straight stroke looks the same
    // either way.
    if (m_hasLeftLine)
        strokeSide(painter, QPointF(0, h), QPointF(0, 0), m_leftLineWidth);
    if (m_hasRightLine)
        strokeSide(painter, QPointF(w, h), QPointF(w, 0), m_rightLineWidth);
}

void BRTContainerBox::strokeSide(QPainter &painter, const QPointF &from, const QPointF &to, double width) const
{
    // Width 0 is Qt's cosmetic pen: one device pixel whatever the scale.
    QPen pen(m_borderColor, qMax(0.0, width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Drawn through the virtual hook, so a subclass's path shape is stroked with this pen.
    painter.strokePath(sideLineFromTo(from, to), pen);
}
