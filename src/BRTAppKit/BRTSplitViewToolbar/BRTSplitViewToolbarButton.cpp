/*
 * Sizes and paints one pane toolbar button. Its width comes from its picture, its title and its
 * minimum width. Painting hands the bezel, the image and the title to the button's cell, and
 * places the title in the room left beside the image. The picture comes from the look's numbered
 * images, and the title uses one fixed 11-pixel font, so the width measured for layout matches the
 * text drawn.
 */
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarButton.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarLook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace tabwright;

BRTSplitViewToolbarButton::BRTSplitViewToolbarButton(QWidget *parent) : QAbstractButton(parent)
{
    // The button never takes keyboard focus, so clicking it leaves focus where it was in the pane.
    setFocusPolicy(Qt::NoFocus);
    BRTSplitViewToolbarButtonCell::imageOpacity(); // sets the shared look up before the first change
    // Only schedules a repaint; the paint then reads the shared bezel and image opacity that the
    // cell's own focus-window handler has already switched.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { update(); });
}

void BRTSplitViewToolbarButton::setToolbarButtonAlign(int align)
{
    m_align = align;
    m_cell.setAlign(align);
}

void BRTSplitViewToolbarButton::setToolbarButtonImage(int number)
{
    // The number is kept even when no picture exists for it, so toolbarButtonImage() reports what
    // was asked while the old picture stays on screen.
    m_imageNumber = number;
    const QImage picture = BRTSplitViewToolbarLook::buttonImage(number);
    // Numbers outside 1 to 13 give a null image, which leaves the present picture in place.
    if (!picture.isNull()) {
        m_image = picture;
        update();
    }
}

void BRTSplitViewToolbarButton::setImagePosition(BRTSplitViewToolbarButtonCell::ImagePosition position)
{
    m_cell.setImagePosition(position);
    update();
}

QFont BRTSplitViewToolbarButton::titleFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    return font;
}

double BRTSplitViewToolbarButton::widthForContent(double imageWidth, double titleWidth, double minimumWidth)
{
    // Examples: a 16-wide image with a 40-wide title gives 16+10+10+40+10 = 86; the image alone
    // gives 36; a 30-wide title alone gives 50; with neither, the minimum is used.
    double width = minimumWidth;
    if (imageWidth > 0 && titleWidth > 0)
        width = imageWidth + 10 + 10 + titleWidth + 10;
    else if (imageWidth > 0)
        width = imageWidth + 10 + 10;
    else if (titleWidth > 0)
        width = titleWidth + 10 + 10;
    return std::max(width, minimumWidth);
}

int BRTSplitViewToolbarButton::widthInToolbar() const
{
    // An empty title counts as zero width, so the button falls back to its image-only width or to
    // its minimum.
    const double titleWidth = text().isEmpty() ? 0 : QFontMetricsF(titleFont()).horizontalAdvance(text());
    // Rounded up, so a fractional title width never loses its last pixel to integer layout.
    return int(std::ceil(widthForContent(m_image.isNull() ? 0 : m_image.width(), titleWidth, m_minimumWidth)));
}

QSize BRTSplitViewToolbarButton::sizeHint() const
{
    // The height is a fixed 23 whatever the content; only the width follows the picture and title.
    return {widthInToolbar(), 23};
}

void BRTSplitViewToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect bounds = BRTNSViewExtension::applyScale(painter, *this).toRect();
    // isDown() drives the pressed gradient and the one-pixel downward shift, so both last only
    // while the mouse holds the button.
    const BRTSplitViewToolbarButtonCell::State state{isDown(), isEnabled()};
    m_cell.drawBezelWithFrame(painter, bounds, state);
    const bool hasTitle = !text().isEmpty();
    m_cell.drawImage(painter, m_image, bounds.size(), hasTitle, state);
    if (!hasTitle)
        return;
    // Starts 10 in from each side. With a 16-wide image at x 10, the right edge is 25, so the
    // title's left becomes 25+1+10 = 36.
    QRect titleFrame = bounds.adjusted(10, 0, -10, 0);
    if (!m_image.isNull()) {
        // Asks with hasTitle true, so the title is measured against the same image rect that
        // drawImage painted.
        const QRect imageRect = m_cell.imageRect(m_image, bounds.size(), true);
        if (m_cell.imagePosition() == BRTSplitViewToolbarButtonCell::ImageRight)
            titleFrame.setRight(imageRect.left() - 10);
        else
            titleFrame.setLeft(imageRect.right() + 1 + 10);
    }
    m_cell.drawTitle(painter, text(), titleFont(), titleFrame, state);
}
