/*
 * Holds one colour label type, brings every numeric, string or list input down to it through
 * setIntValue and setColorLabelType, which clamp to -1...7, and paints the strip. Helpers in the
 * unnamed namespace turn strings, doubles and variants into ints before that clamp. The two strip
 * images are loaded once into function statics and shared by all cells. Painting puts a ring over
 * the chosen slot, the cross in slot 0 and seven dots in slots 1 to 7, placing them from the
 * control's height because the layout is y-up.
 */
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelWidgetCell.h"

#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelColors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/SystemColors.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The same key is read by the archive constructor and written by encodeWithCoder.
const QString ColorLabelTypeKey = QStringLiteral("_colorLabelType");
// Shared by typeAtPoint and the painting, so hit testing and drawing agree on slot k spanning 16k
// to 16k + 16.
constexpr qreal SlotWidth = 16;

// Leading white space, an optional sign and the digits after it; 0 when no
// digit follows.
int integerValueOfString(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = qMin<qint64>(value * 10 + (text.at(i).unicode() - u'0'), qint64(INT_MAX) + 1);
    return int(std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX));
}

// A number's whole part, held where an int reaches; NaN gives -1, no label.
int integerValueOfNumber(double value)
{
    if (std::isnan(value))
        return -1;
    // Cut toward zero, then held in int range: 2.9 gives 2, -0.5 gives 0, 1e20 gives INT_MAX,
    // which the setter then clamps to 7.
    return int(qBound(double(INT_MIN), std::trunc(value), double(INT_MAX)));
}

// A number's or a string's integer value; nothing for any other kind.
std::optional<int> integerValue(const QVariant &value)
{
    if (KeyValue::isNumber(value))
        return integerValueOfNumber(value.toDouble());
    if (value.typeId() == QMetaType::QString)
        return integerValueOfString(value.toString());
    return std::nullopt;
}

QImage loadImage(const QString &name)
{
    QImage image(BRTNSObject_Extension::bundleImagePath(name));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

BRTColorLabelWidgetCell::BRTColorLabelWidgetCell() = default;

BRTColorLabelWidgetCell::BRTColorLabelWidgetCell(const QString &text)
{
    // Goes through the setter, so "12" is stored as 7; no control view is set yet, so nothing
    // repaints.
    setStringValue(text);
}

BRTColorLabelWidgetCell::BRTColorLabelWidgetCell(const QImage &)
{
}

// Bypasses setColorLabelType, so an archived 12 stays 12 until the next setter runs.
BRTColorLabelWidgetCell::BRTColorLabelWidgetCell(const QCborMap &coder)
    : m_colorLabelType(KeyedArchive::decodeInt32ForKey(coder, ColorLabelTypeKey))
{
}

void BRTColorLabelWidgetCell::encodeWithCoder(QCborMap &coder) const
{
    KeyedArchive::encodeInt32ForKey(coder, ColorLabelTypeKey, qint32(m_colorLabelType)); // only ever set from 32 bits
}

void BRTColorLabelWidgetCell::setColorLabelType(int type)
{
    // 9 becomes 7 and -5 becomes -1; the QPointer is null once the control view is destroyed, so
    // no repaint is asked of a dead widget.
    m_colorLabelType = qBound(-1, type, 7);
    if (m_controlView)
        m_controlView->update();
}

void BRTColorLabelWidgetCell::setDoubleValue(double value)
{
    setIntValue(integerValueOfNumber(value));
}

void BRTColorLabelWidgetCell::setStringValue(const QString &text)
{
    setIntValue(integerValueOfString(text));
}

void BRTColorLabelWidgetCell::setObjectValue(const QVariant &value)
{
    QVariant taken = value;
    // Example: [3, 3.0] gives 3 and [5] gives 5, while [2, 4] and [] keep the list itself, which
    // has no integer value and so gives -1.
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        // Equal as objects are: numbers across their types, never a text
        // and a number.
        const bool allEqual = !list.isEmpty() && std::all_of(list.cbegin(), list.cend(), [&](const QVariant &v) {
            return KeyValue::isEqual(v, list.first());
        });
        if (allEqual)
            taken = list.first();
    }
    setIntValue(integerValue(taken).value_or(-1));
}

int BRTColorLabelWidgetCell::compare(const QVariant &other) const
{
    // An input with no integer value, such as a date, is compared as 0. Example: type 3 against
    // "5" gives -1.
    const qint64 theirs = integerValue(other).value_or(0);
    if (theirs > m_colorLabelType)
        return -1;
    return theirs < m_colorLabelType ? 1 : 0;
}

int BRTColorLabelWidgetCell::typeAtPoint(QPointF point)
{
    // Cutting toward zero sends small negative x to 0, not -1: x = -3 gives 0, x = -17 gives -1, x
    // = 130 gives 8, held at 7.
    const double slot = std::trunc(point.x() / SlotWidth);
    return int(qBound(-1.0, slot, 7.0));
}

QImage BRTColorLabelWidgetCell::crossImage()
{
    // Loaded once on first call; QImage is implicitly shared, so returning by value copies no
    // pixels.
    static const QImage image = loadImage(QStringLiteral("ColorLabelCross.png"));
    return image;
}

QImage BRTColorLabelWidgetCell::highlightImage()
{
    static const QImage image = loadImage(QStringLiteral("ColorLabelHighlight.png"));
    return image;
}

void BRTColorLabelWidgetCell::drawInteriorWithFrameInView(QPainter &painter, const QRectF &frame,
                                                          const QWidget *controlView) const
{
    // The strip stands on the control's bottom edge (y up); images stand
    // upright with their lower edge on the point given.
    const qreal controlHeight = controlView ? BRTNSViewExtension::drawingRect(*controlView).height() : frame.bottom();
    const auto upright = [&](const QImage &image, qreal x, qreal yUp) {
        // Turns a y-up baseline into a y-down top-left: with a control height of 16 and an image
        // 16 points tall, yUp 0 gives y 0. The height is divided by the device pixel ratio to get
        // points.
        return QPointF(x, controlHeight - yUp - image.height() / image.devicePixelRatio());
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // No ring for -1, since no single slot is chosen, nor when disabled; type 0 rings the cross.
    if (m_colorLabelType != -1 && m_enabled) {
        const QImage ring = highlightImage();
        // Slot k starts at x = 16k, so type 3 puts the ring at x 48.
        painter.drawImage(upright(ring, SlotWidth * m_colorLabelType, 0), ring);
    }
    const QImage cross = crossImage();
    // The opacity is reset after the cross so the dots' own 0.4 alpha is not multiplied by it
    // again.
    painter.setOpacity(m_enabled ? 1.0 : 0.4);
    // The cross is placed from the frame's left and bottom, not from the control height.
    painter.drawImage(QPointF(frame.left(), frame.bottom() - cross.height() / cross.devicePixelRatio()), cross);
    painter.setOpacity(1.0);

    const QColor outline = m_enabled ? QColor(Qt::black) : systemColor(SystemColor::Gray);
    for (int k = 1; k <= 7; ++k) {
        QColor fill = BRTColorLabelColors::getLabelColorForLabelType(k);
        if (!m_enabled)
            fill.setAlphaF(0.4f);
        // Slot k's middle: k = 1 gives x 24, 8 points above the control's bottom, and the radius
        // is 4.
        const QPointF centre(SlotWidth * k + 8, controlHeight - 8);
        QPainterPath dot;
        dot.addEllipse(centre, 4, 4);
        painter.fillPath(dot, fill);
        painter.strokePath(dot, QPen(outline, 1.0));
    }
    painter.restore();
}
