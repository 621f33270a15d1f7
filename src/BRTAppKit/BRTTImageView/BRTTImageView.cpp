/*
 * A widget that holds a BRTTImageCell by value, paints it into its scaled bounds and sizes itself
 * to the image.
 */
#include "tabwright/BRTAppKit/BRTTImageView/BRTTImageView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QPainter>

using namespace tabwright;

BRTTImageView::BRTTImageView(QWidget *parent)
    : QWidget(parent)
{
}

BRTTImageView::BRTTImageView(const QCborMap &cellCoder, QWidget *parent)
    : QWidget(parent)
    , m_cell(cellCoder)
{
    // The widget starts with the archived enabled state. After that, the widget's own state is
    // pushed into the cell at each paint.
    setEnabled(m_cell.isEnabled());
}

void BRTTImageView::setImage(const QImage &image)
{
    m_cell.setImage(image);
    update();
}

QSize BRTTImageView::sizeHint() const
{
    // 32x32 when there is no image.
    return m_cell.image().isNull() ? QSize(32, 32) : m_cell.image().size();
}

void BRTTImageView::paintEvent(QPaintEvent *)
{
    m_cell.setEnabled(isEnabled());
    QPainter painter(this);
    m_cell.drawInteriorWithFrame(painter, BRTNSViewExtension::applyScale(painter, *this), this);
}
