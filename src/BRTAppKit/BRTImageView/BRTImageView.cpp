/*
 * Draws one picture, or a placeholder when there is none, and lets the user replace it through the
 * picture taker. setImage drops the cached scaled copy and repaints. paintEvent fills the view
 * white, then drawImage fits the picture with imageRectForBounds, reuses or rebuilds m_scaled
 * through scaledImage, and draws the shadow, the picture and its frame. A left click hands the
 * current picture to the shared picture taker and dims the window through the shared sheet
 * presentation. The sheet's callback ends in pictureTakerDidEnd, which undims the window and, on
 * OK, stores the new picture and fires the target action.
 */
#include "tabwright/BRTAppKit/BRTImageView/BRTImageView.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/BRTPictureTaker.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/platform/BezierPath.h"
#include "tabwright/platform/StringsTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextOption>

#include <algorithm>

using namespace tabwright;

namespace {
// Margins in view units: the picture's inset on each side, the dashed frame's inset and corner
// radius, and the hint text's inset.
constexpr qreal ImageInset = 8;
constexpr qreal PlaceholderInset = 5;
constexpr qreal PlaceholderRadius = 15;
constexpr qreal TextInset = 10;

// Red, green and blue are equal, so this is a neutral grey; it serves for both the picture's frame
// and the placeholder.
QColor lightGray()
{
    return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
}
} // namespace

BRTImageView::BRTImageView(QWidget *parent)
    : QWidget(parent)
{
}

void BRTImageView::setImage(const QImage &image)
{
    m_image = image;
    // Cleared so that scaledImage rebuilds from the new picture even when the drawn size has not
    // changed.
    m_scaled = QImage();
    update();
}

void BRTImageView::setInfoText(const QString &text)
{
    m_infoText = text;
    update();
}

void BRTImageView::setShadow(const Shadow &shadow)
{
    m_shadow = shadow;
    update();
}

QString BRTImageView::defaultInfoText()
{
    return StringsTable::localizedString(QStringLiteral("BRTImageView"), QStringLiteral("NoImageAvailable"));
}

QRectF BRTImageView::imageRectForBounds(const QRectF &bounds, const QSizeF &imageSize)
{
    const QRectF inner = bounds.adjusted(ImageInset, ImageInset, -ImageInset, -ImageInset);
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || inner.width() <= 0 || inner.height() <= 0)
        return {};
    // The smaller ratio keeps the aspect. Example: bounds 116×76 give an inner area of 100×60; a
    // 200×100 picture has ratios 0.5 and 0.6, so the scale is 0.5 and the size 100×50, centred at
    // x 8, y 13.
    const qreal scale = std::min(inner.width() / imageSize.width(), inner.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF(QPointF(bounds.x() + (bounds.width() - size.width()) * 0.5,
                          bounds.y() + (bounds.height() - size.height()) * 0.5),
                  size);
}

const QImage &BRTImageView::scaledImage(const QSize &size)
{
    // The copy is rebuilt only when the target size changes. A picture already at that size is
    // used as it is; any other is smoothly scaled and converted to premultiplied ARGB.
    if (m_scaled.size() != size)
        m_scaled = m_image.size() == size
                       ? m_image
                       : m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return m_scaled;
}

void BRTImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    painter.fillRect(bounds, Qt::white);
    if (hasImage())
        drawImage(painter, bounds);
    else
        drawPlaceholder(painter, bounds);
}

void BRTImageView::drawImage(QPainter &painter, const QRectF &bounds)
{
    const QRectF target = imageRectForBounds(bounds, m_image.size());
    const QSize size = target.size().toSize();
    // A fit rectangle that rounds to no width or height, as in a view too small for its insets,
    // draws nothing, not even the frame.
    if (size.isEmpty())
        return;
    // Only the colour comes from a default Shadow; the offset and blur are fixed here. The shadow
    // is then kept for later paints.
    if (!m_shadow)
        m_shadow = Shadow(Shadow().shadowColor(), QPointF(0, -4.479167), 5.520833);
    const QImage &scaled = scaledImage(size);
    // Rounded to whole units so that the shadow and the picture are placed at the same point.
    const QPointF topLeft(std::round(target.x()), std::round(target.y()));
    m_shadow->drawShadowOfImage(painter, scaled, topLeft);
    painter.drawImage(topLeft, scaled);

    // The frame is stroked around the unrounded fit rectangle after the picture, so it lies on top
    // of it.
    painter.setPen(lightGray());
    BRTNSBezierPathExtension::strokeAsHelpPath(BezierPath::pathWithRect(target), painter);
}

void BRTImageView::drawPlaceholder(QPainter &painter, const QRectF &bounds)
{
    painter.setRenderHint(QPainter::Antialiasing);
    BezierPath frame = BRTNSBezierPathExtension::bezierPathWithRoundedRectangleWithRadius(
        bounds.adjusted(PlaceholderInset, PlaceholderInset, -PlaceholderInset, -PlaceholderInset), PlaceholderRadius);
    frame.setLineWidth(5);
    frame.setLineDash({10, 10}, 0);
    painter.setPen(lightGray());
    frame.stroke(painter);

    // No hint set (a null text) shows the default one; an empty hint shows none.
    const QString text = m_infoText.isNull() ? defaultInfoText() : m_infoText;
    // The size is in view units, as the rest of the drawing.
    QFont font = this->font();
    font.setPixelSize(18);
    painter.setFont(font);
    const QRectF area = bounds.adjusted(TextInset, TextInset, -TextInset, -TextInset);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    // Measured in a box of the area's width and practically unlimited height to learn the wrapped
    // height; the text is then centred vertically within the area.
    const QRectF measured = painter.boundingRect(QRectF(area.topLeft(), QSizeF(area.width(), 1e6)), flags, text);
    const QRectF textRect(area.x(), area.y() + (area.height() - measured.height()) * 0.5, area.width(),
                          measured.height());
    painter.drawText(textRect, text, option);
}

void BRTImageView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press opens the picture taker; other buttons get QWidget's own handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    BRTPictureTaker *taker = BRTPictureTaker::pictureTaker();
    // Without a picture the taker gets a null image as input rather than an empty-sized one.
    taker->setInputImage(hasImage() ? m_image : QImage());
    taker->setValueForKey(true, BRTPictureTaker::allowsVideoCaptureKey());
    taker->setValueForKey(true, BRTPictureTaker::showEffectsKey());
    taker->setValueForKey(true, BRTPictureTaker::allowsEditingKey());
    QWidget *window = this->window();
    // The window is dimmed before the sheet opens; pictureTakerDidEnd, or the callback below,
    // undoes this.
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // Guarded pointers, because the view or the window may be destroyed before the sheet ends. If
    // only the view is gone, the window is still undimmed; if both are gone, nothing happens.
    QPointer<BRTImageView> view(this);
    QPointer<QWidget> dimmed(window);
    taker->beginPictureTakerSheetForWindow(window, [view, dimmed](BRTPictureTaker *taker, int returnCode) {
        if (view) {
            view->pictureTakerDidEnd(taker, returnCode);
        } else if (dimmed) {
            BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(dimmed);
        }
    });
}

void BRTImageView::pictureTakerDidEnd(BRTPictureTaker *taker, int returnCode)
{
    // Undims on every outcome, before the return code is checked, so a cancelled sheet also
    // restores the window.
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(window());
    if (returnCode != BRTPictureTaker::ReturnOK)
        return;
    setImage(taker->outputImage());
    // Sent after setImage, so a target that reads image() gets the new picture.
    m_targetAction.send(this);
}
