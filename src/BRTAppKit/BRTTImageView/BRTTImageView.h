// An image view drawn by a BRTTImageCell.
#pragma once

#include "tabwright/BRTAppKit/BRTTImageView/BRTTImageCell.h"

#include <QWidget>

// Holds its cell by value; the image and background-style setters repaint.
class BRTTImageView : public QWidget
{
    Q_OBJECT
    // The cell's background style (0 light, 1 dark), as containers hand it down.
    Q_PROPERTY(int backgroundStyle READ backgroundStyle WRITE setBackgroundStyle)

public:
    explicit BRTTImageView(QWidget *parent = nullptr);
    explicit BRTTImageView(const QCborMap &cellCoder, QWidget *parent = nullptr);

    // Changes made through this reference do not repaint; call update() afterwards.
    BRTTImageCell &cell() { return m_cell; }
    const BRTTImageCell &cell() const { return m_cell; }
    int backgroundStyle() const { return int(m_cell.backgroundStyle()); }
    // The int is cast straight to BackgroundStyle, then the view repaints.
    void setBackgroundStyle(int style)
    {
        m_cell.setBackgroundStyle(BackgroundStyle(style));
        update();
    }
    // Does not repaint by itself; the new theme shows at the next paint.
    void setThemeKey(const QString &key) { m_cell.setThemeKey(key); }
    void setImage(const QImage &image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BRTTImageCell m_cell;
};
