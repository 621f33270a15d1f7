/*
 * Paints a tool button as a colour well. The button's frame is drawn in scaled units, then either
 * a swatch of the colour or a crossed-out empty box. A click opens a fresh colour dialog, and a
 * colour chosen there is set and announced.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

// Pixels between the button's edge and the swatch on each side. The minimum 44×24 leaves a 34×14
// swatch.
constexpr int kSwatchInset = 5;

} // namespace

ColorWell::ColorWell(QWidget *parent) : QToolButton(parent)
{
    setMinimumSize(44, 24);
    connect(this, &QToolButton::clicked, this, &ColorWell::activate);
}

void ColorWell::setColor(const QColor &color)
{
    // An invalid colour is ignored. The same colour is skipped only while the well is uncleared,
    // so setting the held colour on a cleared well uncleares it.
    if (!color.isValid() || (color == m_color && !m_cleared))
        return;
    m_color = color;
    m_cleared = false;
    update();
}

void ColorWell::clear()
{
    if (m_cleared)
        return;
    m_cleared = true;
    update();
}

void ColorWell::activate()
{
    // The dialog starts from the last colour even when the well is cleared, and is deleted when it
    // closes.
    auto *dialog = new QColorDialog(m_color, this);
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor &color) {
        if (!color.isValid())
            return;
        setColor(color);
        // Emitted even when setColor changed nothing.
        emit colorChanged(m_color);
    });
    dialog->open();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Painting after this is in the widget's own units, and the style draws over the whole drawing
    // rect.
    option.rect = BRTNSViewExtension::applyScale(painter, *this).toRect();
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    const QRect swatch = option.rect.adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
    if (swatch.isEmpty())
        return;
    if (m_cleared) {
        painter.setPen(palette().color(QPalette::Mid));
        // Shrunk by one because a one-pixel outline is drawn past the rect's right and bottom
        // edges.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.drawLine(swatch.bottomLeft(), swatch.topRight());
        return;
    }
    painter.drawImage(swatch.topLeft(), BRTExtension::colorImageWithSize(m_color, swatch.size()));
}
