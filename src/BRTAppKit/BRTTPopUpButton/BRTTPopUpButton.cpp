/*
 * A combo box that, when its cell's theme key resolves, copies its current state into the cell and
 * has the cell paint it. Otherwise the stock combo box paints. Whether the menu is open drives the
 * cell's highlight.
 */
#include "tabwright/BRTAppKit/BRTTPopUpButton/BRTTPopUpButton.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"

#include <QPainter>

using namespace tabwright;

BRTTPopUpButton::BRTTPopUpButton(QWidget *parent)
    : QComboBox(parent)
{
}

BRTTPopUpButton::BRTTPopUpButton(const QRect &frame, QWidget *parent)
    : QComboBox(parent)
{
    setGeometry(frame);
}

BRTTPopUpButton::BRTTPopUpButton(const QCborMap &cellCoder, QWidget *parent)
    : QComboBox(parent)
    , m_cell(cellCoder)
{
    setEnabled(m_cell.isEnabled());
}

void BRTTPopUpButton::showPopup()
{
    // Set before the popup shows, so the repaint draws the button pressed while the menu is open.
    m_menuOpen = true;
    QComboBox::showPopup();
    update();
}

void BRTTPopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    // Cleared only after the popup has closed, then a repaint drops the highlight.
    m_menuOpen = false;
    update();
}

void BRTTPopUpButton::syncCellState()
{
    m_cell.setEnabled(isEnabled());
    m_cell.setHighlighted(m_menuOpen);
    m_cell.setTitle(currentText());
    // One picture per selected item and icon, so that its glow stays cached.
    const QIcon icon = itemIcon(currentIndex());
    // The starting value of -2 never equals a real index (an empty box reports -1), so the first
    // sync always converts the icon. After that, only a new index or a new icon replaces the
    // image.
    if (currentIndex() != m_imageIndex || icon.cacheKey() != m_imageKey) {
        m_imageIndex = currentIndex();
        m_imageKey = icon.cacheKey();
        m_cell.setImage(icon.isNull() ? QImage() : icon.pixmap(iconSize()).toImage());
    }
    m_cell.setFont(font());
}

void BRTTPopUpButton::paintEvent(QPaintEvent *event)
{
    // Without a theme the cell is not synced; the stock painter reads the combo box directly.
    if (!themeForKey(m_cell.themeKey())) {
        QComboBox::paintEvent(event);
        return;
    }
    syncCellState();
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_cell.drawWithFrame(painter, bounds, this);
}
