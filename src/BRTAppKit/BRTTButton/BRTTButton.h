// A push button drawn by a BRTTButtonCell: flat and themed when its cell's
// theme key names a theme, the style's own push button otherwise. The button
// feeds the cell its enabled, pressed and on state and the mouse entering
// and leaving; the cell owns every themed setting.
#pragma once

#include "tabwright/BRTAppKit/BRTTButton/BRTTButtonCell.h"

#include <QPushButton>

class BRTTButton : public QPushButton
{
    Q_OBJECT
    // The cell's background style (0 light, 1 dark), as containers hand it down.
    Q_PROPERTY(int backgroundStyle READ backgroundStyle WRITE setBackgroundStyle)

public:
    explicit BRTTButton(QWidget *parent = nullptr);
    explicit BRTTButton(const QRect &frame, QWidget *parent = nullptr);
    // The cell from an archive written by its encodeWithCoder().
    explicit BRTTButton(const QCborMap &cellCoder, QWidget *parent = nullptr);

    BRTTButtonCell &cell() { return m_cell; }
    const BRTTButtonCell &cell() const { return m_cell; }
    int backgroundStyle() const { return int(m_cell.backgroundStyle()); }
    void setBackgroundStyle(int style)
    {
        m_cell.setBackgroundStyle(BackgroundStyle(style));
        update();
    }

    // Forwarded to the cell.
    void setThemeKey(const QString &key) { m_cell.setThemeKey(key); }
    void setHighlightBackgroundMode(ThemeHighlightBackgroundMode mode) { m_cell.setHighlightBackgroundMode(mode); }
    void setStateBackgroundMode(ThemeHighlightBackgroundMode mode) { m_cell.setStateBackgroundMode(mode); }
    void setBorderSideMask(ThemeBorderSideMask mask) { m_cell.setBorderSideMask(mask); }

    // Title and image of both the cell and the plain button.
    void setTitle(const QString &title);
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncCellState();

    BRTTButtonCell m_cell;
};
