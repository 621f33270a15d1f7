/*
 * A segmented control cell with a list of segments, each having a label, an optional width, an
 * image and an image scaling. It keeps one selected index or -1, and a style limited to rounded or
 * small square. Segment rects come from rectForSegmentInFrame(), which both drawing and hit
 * testing use. Without a theme each segment is a style push button. With a theme, an outline,
 * shadowed when the theme asks, clips per-segment gradients, dividers, images and labels, all laid
 * out by interiorLayoutForSegment().
 */
#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedCell.h"

#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"
#include "tabwright/BRTAppKit/BRTTheme/ThemedDrawing.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QCborArray>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QWidget>

using namespace tabwright;

namespace {

const QString ThemeKeyKey = QStringLiteral("themeKey");
const QString StyleKey = QStringLiteral("segmentStyle");
const QString SelectedKey = QStringLiteral("selectedSegment");
const QString SegmentsKey = QStringLiteral("segments");
const QString LabelKey = QStringLiteral("label");
const QString WidthKey = QStringLiteral("width");
const QString ScalingKey = QStringLiteral("imageScaling");
const QString ImageKey = QStringLiteral("image");
const QString EnabledKey = QStringLiteral("enabled");
const QString BackgroundStyleKey = QStringLiteral("backgroundStyle");
const QString FontKey = QStringLiteral("font");

bool isSupported(SegmentStyle style)
{
    // Only these two styles are accepted; decoding falls back to Rounded and setSegmentStyle()
    // ignores the rest.
    return style == SegmentStyle::Rounded || style == SegmentStyle::SmallSquare;
}

} // namespace

BRTTSegmentedCell::BRTTSegmentedCell(const QCborMap &coder)
{
    const QCborArray segments = coder.value(SegmentsKey).toArray();
    for (const QCborValue &value : segments) {
        const QCborMap map = value.toMap();
        Segment segment;
        segment.label = map.value(LabelKey).toString();
        // Negative widths clamp to 0, which makes the segment share the leftover width.
        segment.width = std::max(0.0, map.value(WidthKey).toDouble());
        segment.imageScaling = ImageScaling(KeyedArchive::decodeUInt64ForKey(map, ScalingKey));
        segment.image = KeyedArchive::decodeImageForKey(map, ImageKey);
        m_segments.append(segment);
    }
    const SegmentStyle style = SegmentStyle(KeyedArchive::decodeInt64ForKey(coder, StyleKey, 1));
    m_segmentStyle = isSupported(style) ? style : SegmentStyle::Rounded;
    // The selection is decoded after the segments because the index is checked against their
    // count. An index out of range, or a missing one, gives -1.
    setSelectedSegment(KeyedArchive::decodeInt64ForKey(coder, SelectedKey, -1));
    m_enabled = KeyedArchive::decodeBoolForKey(coder, EnabledKey, true);
    m_backgroundStyle = BackgroundStyle(KeyedArchive::decodeInt64ForKey(coder, BackgroundStyleKey));
    m_font = KeyedArchive::decodeFontForKey(coder, FontKey);
    m_themeKey = coder.value(ThemeKeyKey).toString();
}

void BRTTSegmentedCell::encodeWithCoder(QCborMap &coder) const
{
    QCborArray segments;
    for (const Segment &segment : m_segments) {
        QCborMap map;
        map.insert(LabelKey, segment.label);
        map.insert(WidthKey, segment.width);
        KeyedArchive::encodeUInt64ForKey(map, ScalingKey, quint64(segment.imageScaling));
        KeyedArchive::encodeImageForKey(map, ImageKey, segment.image);
        segments.append(map);
    }
    coder.insert(SegmentsKey, segments);
    KeyedArchive::encodeInt64ForKey(coder, StyleKey, qint64(m_segmentStyle));
    KeyedArchive::encodeInt64ForKey(coder, SelectedKey, m_selectedSegment);
    KeyedArchive::encodeBoolForKey(coder, EnabledKey, m_enabled);
    KeyedArchive::encodeInt64ForKey(coder, BackgroundStyleKey, qint64(m_backgroundStyle));
    KeyedArchive::encodeFontForKey(coder, FontKey, m_font);
    if (!m_themeKey.isNull())
        coder.insert(ThemeKeyKey, m_themeKey);
}

BRTTheme *BRTTSegmentedCell::theme() const
{
    return themeForKey(m_themeKey);
}

void BRTTSegmentedCell::setSegmentCount(qsizetype count)
{
    // A negative count gives no segments, and shrinking past the selection clears it.
    m_segments.resize(std::max<qsizetype>(0, count));
    if (m_selectedSegment >= m_segments.size())
        m_selectedSegment = -1;
}

void BRTTSegmentedCell::setSelectedSegment(qsizetype index)
{
    // Any index outside 0 to count-1 means no selection.
    m_selectedSegment = index >= 0 && index < m_segments.size() ? index : -1;
}

void BRTTSegmentedCell::setSegmentStyle(SegmentStyle style)
{
    // An unsupported style only warns, and the current style stays.
    if (!isSupported(style)) {
        qWarning("Warning: unsupported segment style for:%s", "BRTTSegmentedCell");
        return;
    }
    m_segmentStyle = style;
}

bool BRTTSegmentedCell::hasText() const
{
    return std::any_of(m_segments.begin(), m_segments.end(),
                       [](const Segment &segment) { return !segment.label.isEmpty(); });
}

QRectF BRTTSegmentedCell::drawingRectForBounds(const QRectF &bounds) const
{
    const BRTTheme *current = theme();
    // With theme shadows the shape is inset to leave room for them: bounds of 100x30 at the origin
    // give (1.5, 0.5, 97, 27).
    if (current && current->applyShadows())
        return QRectF(bounds.x() + 1.5, bounds.y() + 0.5, bounds.width() - 3, bounds.height() - 3);
    return bounds;
}

QRectF BRTTSegmentedCell::rectForSegmentInFrame(qsizetype index, const QRectF &frame) const
{
    qreal fixed = 0;
    int flexible = 0;
    for (const Segment &segment : m_segments) {
        fixed += segment.width;
        flexible += segment.width > 0 ? 0 : 1;
    }
    // Fixed widths are used as given, and the rest of the frame is split evenly among zero-width
    // segments. Example: a 200-wide frame with widths 50, 0, 0 gives 75 each, placing segment 2 at
    // x=125. If the fixed widths exceed the frame, the flexible segments get 0.
    const qreal share = flexible > 0 ? std::max(0.0, frame.width() - fixed) / flexible : 0;
    qreal x = frame.x();
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const qreal width = m_segments[i].width > 0 ? m_segments[i].width : share;
        if (i == index)
            return QRectF(x, frame.y(), width, frame.height());
        x += width;
    }
    // An index out of range gives an empty rect.
    return {};
}

qsizetype BRTTSegmentedCell::segmentAtPointInFrame(const QPointF &point, const QRectF &frame) const
{
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const QRectF rect = rectForSegmentInFrame(i, frame);
        // The test is half-open, so a shared edge belongs to the right-hand segment and zero-width
        // segments are never hit. Each call recomputes every width.
        if (point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom())
            return i;
    }
    return -1;
}

void BRTTSegmentedCell::drawStyledSegment(QPainter &painter, qsizetype index, const QRectF &rect,
                                          const QWidget *view) const
{
    QStyleOptionButton option;
    option.initFrom(view);
    option.rect = rect.toAlignedRect();
    option.state.setFlag(QStyle::State_Enabled, m_enabled);
    // The selected segment is shown both checked and pressed.
    option.state.setFlag(QStyle::State_On, index == m_selectedSegment);
    option.state.setFlag(QStyle::State_Sunken, index == m_selectedSegment);
    option.text = m_segments[index].label;
    if (!m_segments[index].image.isNull()) {
        option.icon = QIcon(QPixmap::fromImage(m_segments[index].image));
        // The icon fits a square 8 less than the button's height and keeps its aspect ratio.
        const int side = std::max(0, option.rect.height() - 8);
        option.iconSize = m_segments[index].image.size().scaled(side, side, Qt::KeepAspectRatio);
    }
    view->style()->drawControl(QStyle::CE_PushButton, &option, &painter, view);
}

void BRTTSegmentedCell::drawWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    const BRTTheme *current = theme();
    if (!current) {
        for (qsizetype i = 0; i < m_segments.size(); ++i)
            drawStyledSegment(painter, i, rectForSegmentInFrame(i, frame), view);
        return;
    }
    const QRectF drawingRect = drawingRectForBounds(frame);
    QPainterPath outline;
    if (m_segmentStyle == SegmentStyle::Rounded)
        outline.addRoundedRect(drawingRect, 4, 4);
    else
        outline.addRect(drawingRect);

    const QColor stroke = current->strokeColorForStateMask(0);
    // Without a theme stroke colour nothing is drawn, segments included.
    if (!stroke.isValid())
        return;
    const auto strokeOutline = [&](QPainter &p) {
        p.setPen(QPen(stroke, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    };
    std::optional<Shadow> shadow;
    // The drop shadow is used only for enabled cells under a theme that applies shadows.
    if (m_enabled && current->applyShadows())
        shadow = current->dropShadowForBackgroundStyle(m_backgroundStyle);
    if (shadow)
        shadow->drawWithShadow(painter, frame, strokeOutline); // the shadow falls on the outline only
    else
        strokeOutline(painter);

    painter.save();
    // Clipping to the outline lets the rounded corners cut the segment gradients; each segment
    // rect is also trimmed to drawingRect.
    painter.setClipPath(outline, Qt::IntersectClip);
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        drawSegmentInFrame(painter, i, rectForSegmentInFrame(i, frame).intersected(drawingRect), view);
    painter.restore();
}

void BRTTSegmentedCell::drawSegmentInFrame(QPainter &painter, qsizetype index, const QRectF &rect,
                                           const QWidget *view) const
{
    const BRTTheme *current = theme();
    if (!current) {
        drawStyledSegment(painter, index, rect, view);
        return;
    }
    // Disabled overrides selection, so a disabled cell draws every segment with the disabled
    // gradient.
    const ThemeStateMask mask = !m_enabled ? ThemeState::Disabled
                                : index == m_selectedSegment ? ThemeState::Pressed : 0;
    if (const GradientRef gradient = current->gradientForStateMask(mask))
        ThemedDrawing::drawGradient(painter, *gradient, rect, 90);
    // A divider goes on the right edge of every segment but the last, so the outline supplies the
    // outer edges.
    if (const QColor stroke = current->strokeColorForStateMask(0); stroke.isValid() && index != m_segments.size() - 1) {
        painter.save();
        painter.setPen(QPen(stroke, 1));
        painter.drawLine(QPointF(rect.right(), rect.top()), QPointF(rect.right(), rect.bottom()));
        painter.restore();
    }
    drawInteriorForSegmentWithFrame(painter, index, rect);
}

BRTTSegmentedCell::InteriorLayout BRTTSegmentedCell::interiorLayoutForSegment(qsizetype index,
                                                                              const QRectF &frame) const
{
    const Segment &segment = m_segments.at(index);
    const qreal x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    const QFontMetricsF metrics(m_font);
    const QSizeF label = segment.label.isEmpty() ? QSizeF(0, 0)
                                                 : QSizeF(metrics.horizontalAdvance(segment.label), metrics.height());
    InteriorLayout layout;
    const QImage &image = segment.image;
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        // A label without an image is centred, with its x kept at least 3.
        layout.labelRect = QRectF(std::max(3.0, x + w / 2 - label.width() / 2), y + h / 2 - label.height() / 2,
                                  label.width(), label.height());
        return layout;
    }
    QSizeF size = image.size();
    layout.image = image;
    if (segment.imageScaling == ImageScaling::ProportionallyDown) {
        // A scaled copy: the caller's image may be shown elsewhere too.
        size = QSizeF(size.width() * (h - 4) / size.height(), h - 4);
        layout.image = ThemedDrawing::scaledImage(image, size.toSize());
    }
    if (!segment.label.isEmpty()) {
        // The image and label are centred as one group, with the label 5 to the right of the
        // image.
        const qreal total = size.width() + label.width() + 5;
        layout.imageRect = QRectF(x + w / 2 - total / 2, y + h / 2 - size.height() / 2, size.width(), size.height());
        layout.labelRect = QRectF(layout.imageRect.x() + size.width() + 5, y + h / 2 - label.height() / 2,
                                  label.width(), label.height());
    } else {
        layout.imageRect = QRectF(x + w / 2 - size.width() / 2, y + h / 2 - size.height() / 2, size.width(),
                                  size.height());
    }
    return layout;
}

void BRTTSegmentedCell::drawInteriorForSegmentWithFrame(QPainter &painter, qsizetype index, const QRectF &frame) const
{
    const BRTTheme *current = theme();
    if (!current)
        return;
    // Pressed follows the cell-wide highlight flag, not the selected segment, so alpha and text
    // colour are the same for every segment.
    const ThemeStateMask mask = (m_enabled ? 0 : ThemeState::Disabled) | (m_highlighted ? ThemeState::Pressed : 0);
    const qreal alpha = current->alphaValueForStateMask(mask);
    const InteriorLayout layout = interiorLayoutForSegment(index, frame);
    if (!layout.imageRect.isEmpty())
        ThemedDrawing::drawImageInRect(painter, layout.image, layout.imageRect, alpha,
                                       QPainter::CompositionMode_SourceAtop);
    const QString &label = m_segments[index].label;
    if (label.isEmpty())
        return;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(current->textColorForBackgroundStyleStateMask(m_backgroundStyle, mask));
    // TextDontClip lets a label wider than its rect still show in full; only the outline clip
    // limits it.
    painter.drawText(layout.labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
    painter.restore();
}
