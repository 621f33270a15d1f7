/*
 * Paints and positions rows for the labelled image text delegate. For each row, rowForIndex starts
 * from the delegate's own images, info text and label colour, and replaces any of them that the
 * model supplies in the display, decoration or custom roles. layOut measures that row and passes
 * the numbers to layOutLabeledImageTextCell. Both paint and updateEditorGeometry go through this
 * one layout, so the editor covers the painted text. Font metrics are cached across calls for the
 * last font used, in mutable members.
 */
#include "tabwright/BRTAppKit/BRTLabeledImageTextCell/BRTLabeledImageTextCell.h"

#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelColors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"
#include "tabwright/platform/Gradient.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <limits>

using namespace tabwright;

namespace {

// Answers nothing for a null picture or one with no width or height, so it takes no room in the
// layout and is not drawn; otherwise answers its size in points.
std::optional<QSizeF> sizeOf(const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return std::nullopt;
    return BRTNSImage_Extension::pointSize(image);
}

// The height of `text` laid out on one line in `font`: a character that
// only a fallback font has makes the line as high as that font needs.
qreal textHeight(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Falls back to the font's own line height when the layout yields no valid line.
    return line.isValid() ? line.height() : QFontMetricsF(font).height();
}

QColor blendedWithWhite(const QColor &color, float fraction)
{
    return BRTExtension::blendedColorWithFractionOfColor(color, fraction, Qt::white);
}

} // namespace

BRTLabeledImageTextCell::BRTLabeledImageTextCell(QObject *parent) : AnyLengthItemDelegate(parent)
{
}

void BRTLabeledImageTextCell::setColorLabelType(int type)
{
    if (type == m_colorLabelType)
        return;
    m_colorLabelType = type;
    m_labelColor = BRTColorLabelColors::getLabelColorForLabelType(type);
}

const QFontMetricsF &BRTLabeledImageTextCell::metricsForFont(const QFont &font) const
{
    // The metrics are rebuilt only when asked for a font other than the last one.
    if (!m_metrics || m_metricsFont != font) {
        m_metrics.emplace(font);
        m_metricsFont = font;
    }
    return *m_metrics;
}

BRTLabeledImageTextLayout BRTLabeledImageTextCell::layOut(const Row &row, const QRectF &frame, bool highlighted,
                                                          const QFont &font) const
{
    const QFontMetricsF &metrics = metricsForFont(font);
    BRTLabeledImageTextLayoutInput in;
    in.drawingRect = frame;
    in.highlighted = highlighted;
    in.imageSize = sizeOf(row.image);
    in.statusImageSize = sizeOf(row.statusImage);
    in.rightImageSize = sizeOf(row.rightImage);
    // Only a non-empty info text is measured and reserved room; an empty one leaves the width
    // unset.
    if (!row.infoText.isEmpty())
        in.infoTextWidth = metrics.horizontalAdvance(row.infoText);
    in.hasLabelColor = row.labelColor.isValid();
    in.minImageWidth = m_minImageWidth;
    in.leftInset = m_leftInset;
    in.rightInset = m_rightInset;
    in.middleAlignedText = m_middleAlignedText;
    // The text's height is measured only when it is used for centring.
    if (m_middleAlignedText)
        in.textHeight = textHeight(row.text, font);
    return layOutLabeledImageTextCell(in);
}

BRTLabeledImageTextLayout BRTLabeledImageTextCell::calcDrawInfo(const QRectF &frame, bool highlighted,
                                                                const QString &text, const QFont &font) const
{
    // Uses the delegate's own settings only, with no model data.
    const Row row{text, m_image, m_rightImage, m_statusImage, m_infoText, m_labelColor};
    return layOut(row, frame, highlighted, font);
}

BRTLabeledImageTextCell::Row BRTLabeledImageTextCell::rowForIndex(const QModelIndex &index) const
{
    // Starts from the delegate's settings; each role present in the model then overrides one
    // field.
    Row row{index.data(Qt::DisplayRole).toString(), m_image, m_rightImage, m_statusImage, m_infoText, m_labelColor};
    const auto imageFor = [&](int role, QImage &image) {
        const QVariant value = index.data(role);
        // A role value that is missing or cannot become a QImage leaves the delegate's image in
        // place.
        if (value.canConvert<QImage>() && value.isValid())
            image = value.value<QImage>();
    };
    imageFor(Qt::DecorationRole, row.image);
    imageFor(RightImageRole, row.rightImage);
    imageFor(StatusImageRole, row.statusImage);
    // An invalid info role keeps the delegate's text, while a valid empty one hides the info text.
    if (const QVariant info = index.data(InfoTextRole); info.isValid())
        row.infoText = info.toString();
    if (const QVariant type = index.data(ColorLabelTypeRole); type.isValid()) {
        // A model's number past an int names no label (it must not wrap
        // into one).
        const qint64 labelType = type.toLongLong();
        // Example: a type of -1, or one of 2^32, gives an invalid colour, so no label is drawn. A
        // type within range is looked up as setColorLabelType does.
        row.labelColor = labelType >= 0 && labelType <= std::numeric_limits<int>::max()
                             ? BRTColorLabelColors::getLabelColorForLabelType(int(labelType))
                             : QColor();
    }
    return row;
}

void BRTLabeledImageTextCell::drawLabelColorWithFrame(QPainter &painter, const QRectF &frame,
                                                      const BRTLabeledImageTextLayout &layout) const
{
    // Draws the delegate's own colour, not a row's, as the pill under the content.
    drawLabel(painter, frame, layout.labelRect, m_labelColor, LabelUnderContent);
}

void BRTLabeledImageTextCell::drawLabel(QPainter &painter, const QRectF &frame, const QRectF &labelRect,
                                        const QColor &labelColor, LabelPlace place) const
{
    // No colour, or an empty rectangle, draws nothing. This is how rows without a label, and
    // selected rows with a status image, skip the label.
    if (!labelColor.isValid() || labelRect.isEmpty())
        return;
    // The background goes under the pill only: the dot of a selected row is
    // drawn after the text and images, which a fill would wipe out.
    if (place == LabelUnderContent && m_drawsBackground && m_backgroundColor.isValid())
        painter.fillRect(frame, m_backgroundColor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The radius is half the row height. This rounds the pill's ends fully, and turns the dot's
    // rectangle, two radii wide, into a near circle.
    const BezierPath pill =
        BRTNSBezierPathExtension::bezierPathWithRoundedRectangleWithRadius(labelRect, frame.height() * 0.5);
    // The label colour along the row's bottom, the lighter tint along its top.
    const Gradient gradient(labelColor, blendedWithWhite(labelColor, 0.5f));
    gradient.drawInBezierPath(painter, pill, 90);
    painter.restore();
}

void BRTLabeledImageTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    // Falls back to the application's style when the option carries no widget.
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The row's own background and selection, as the view draws them.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const Row row = rowForIndex(index);
    const bool highlighted = opt.state & QStyle::State_Selected;
    const QRectF frame = opt.rect;
    const BRTLabeledImageTextLayout layout = layOut(row, frame, highlighted, opt.font);

    painter->save();
    // An unselected row gets its pill first, so the text and images lie on it; a selected row gets
    // its dot last.
    if (!highlighted)
        drawLabel(*painter, frame, layout.labelRect, row.labelColor, LabelUnderContent);

    // Chooses the palette group from the row's state: disabled first, then the active or the
    // inactive window.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const QColor textColor = opt.palette.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text);
    painter->setFont(opt.font);
    painter->setPen(textColor);
    const QFontMetricsF &metrics = metricsForFont(opt.font);
    // Text wider than its rectangle is cut at the right with an ellipsis.
    const QString shown = metrics.elidedText(row.text, Qt::ElideRight, layout.textRect.width());
    painter->drawText(layout.textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);

    // Each image area is first filled with the background colour, when one is drawn, and then gets
    // its picture. An absent picture is skipped entirely.
    const auto drawImage = [&](const QImage &image, const QRectF &rect) {
        if (!sizeOf(image))
            return;
        if (m_drawsBackground && m_backgroundColor.isValid())
            painter->fillRect(rect, m_backgroundColor);
        painter->drawImage(rect, image);
    };
    drawImage(row.image, layout.imageRect);
    if (!row.infoText.isEmpty())
        painter->drawText(layout.infoTextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, row.infoText);
    drawImage(row.statusImage, layout.statusImageRect);
    drawImage(row.rightImage, layout.rightImageRect);

    if (highlighted)
        drawLabel(*painter, frame, layout.labelRect, row.labelColor, DotOverContent);
    painter->restore();
}

void BRTLabeledImageTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool highlighted = opt.state & QStyle::State_Selected;
    // Uses the same row data and layout as paint, so the editor matches the text rectangle,
    // rounded outward to whole pixels.
    const BRTLabeledImageTextLayout layout = layOut(rowForIndex(index), opt.rect, highlighted, opt.font);
    editor->setGeometry(layout.textRect.toAlignedRect());
}
