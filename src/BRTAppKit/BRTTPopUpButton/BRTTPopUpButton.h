// A pop-up button drawn by a BRTTPopUpButtonCell: flat and themed when its
// cell's theme key names a theme, the style's own combo box otherwise. Its
// menu opens on a click as any pop-up's; the cell shows the selected item's
// title and icon and is highlighted while the menu is open.
#pragma once

#include "tabwright/BRTAppKit/BRTTPopUpButton/BRTTPopUpButtonCell.h"

#include <QComboBox>

class BRTTPopUpButton : public QComboBox
{
    Q_OBJECT
    // The cell's background style (0 light, 1 dark), as containers hand it down.
    Q_PROPERTY(int backgroundStyle READ backgroundStyle WRITE setBackgroundStyle)

public:
    explicit BRTTPopUpButton(QWidget *parent = nullptr);
    explicit BRTTPopUpButton(const QRect &frame, QWidget *parent = nullptr);
    // The cell from an archive written by its encodeWithCoder().
    explicit BRTTPopUpButton(const QCborMap &cellCoder, QWidget *parent = nullptr);

    BRTTPopUpButtonCell &cell() { return m_cell; }
    const BRTTPopUpButtonCell &cell() const { return m_cell; }
    int backgroundStyle() const { return int(m_cell.backgroundStyle()); }
    void setBackgroundStyle(int style)
    {
        m_cell.setBackgroundStyle(BackgroundStyle(style));
        update();
    }

    // Forwarded to the cell.
    void setThemeKey(const QString &key) { m_cell.setThemeKey(key); }
    void setHighlightBackgroundMode(ThemeHighlightBackgroundMode mode) { m_cell.setHighlightBackgroundMode(mode); }
    void setBorderSideMask(ThemeBorderSideMask mask) { m_cell.setBorderSideMask(mask); }

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void syncCellState();

    BRTTPopUpButtonCell m_cell;
    bool m_menuOpen = false;
    int m_imageIndex = -2;
    qint64 m_imageKey = 0;
};
