/*
 * Wraps a BRTTButtonCell in a QPushButton. When the cell's key names a theme, each paint first
 * copies the button's state into the cell and then lets the cell draw. Otherwise the style's own
 * push button is painted. Mouse entry and exit go to the cell, which reacts only for the recessed
 * bezel.
 */
#include "tabwright/BRTAppKit/BRTTButton/BRTTButton.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"

#include <QEnterEvent>
#include <QPainter>

using namespace tabwright;

BRTTButton::BRTTButton(QWidget *parent)
    : QPushButton(parent)
{
    // The cell takes the widget's font, so its title uses the same metrics; syncCellState
    // refreshes the font on each themed paint.
    m_cell.setFont(font());
}

BRTTButton::BRTTButton(const QRect &frame, QWidget *parent)
    : BRTTButton(parent)
{
    setGeometry(frame);
}

BRTTButton::BRTTButton(const QCborMap &cellCoder, QWidget *parent)
    : QPushButton(parent)
    , m_cell(cellCoder)
{
    m_cell.setFont(font());
    // Copying the archived title, enabled state and border into the widget lets the unthemed
    // fallback show them too. An unbordered cell gives a flat button.
    QPushButton::setText(m_cell.title());
    setEnabled(m_cell.isEnabled());
    setFlat(!m_cell.isBordered());
}

void BRTTButton::setTitle(const QString &title)
{
    m_cell.setTitle(title);
    setText(title);
}

void BRTTButton::setImage(const QImage &image)
{
    m_cell.setImage(image);
    setIcon(QPixmap::fromImage(image));
}

void BRTTButton::syncCellState()
{
    m_cell.setEnabled(isEnabled());
    // The cell is highlighted while the button is pressed or while the mouse is in; only a
    // recessed cell ever sets mouse-in.
    m_cell.setHighlighted(isDown() || m_cell.isMouseIn());
    // Only a checkable button writes the cell's state, so other buttons keep the state the cell
    // already holds.
    if (isCheckable())
        m_cell.setState(isChecked() ? CellState::On : CellState::Off);
    m_cell.setFont(font());
}

void BRTTButton::paintEvent(QPaintEvent *event)
{
    if (!themeForKey(m_cell.themeKey())) {
        QPushButton::paintEvent(event);
        return;
    }
    syncCellState();
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_cell.drawWithFrame(painter, bounds, this);
}

void BRTTButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    m_cell.mouseEntered();
    update();
}

void BRTTButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_cell.mouseExited();
    update();
}

void BRTTButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // The cell's enabled flag is kept in step even when it is not painted themed.
    if (event->type() == QEvent::EnabledChange)
        m_cell.setEnabled(isEnabled());
}
