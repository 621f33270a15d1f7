// An image view drawn by a BRTTImageCell.
#pragma once

#include "BRTTImageCell.h"

#include <QWidget>

class BRTTImageView : public QWidget
{
    Q_OBJECT

public:
    explicit BRTTImageView(QWidget *parent = nullptr);
    explicit BRTTImageView(const QCborMap &cellCoder, QWidget *parent = nullptr);

    BRTTImageCell &cell() { return m_cell; }
    const BRTTImageCell &cell() const { return m_cell; }
    void setThemeKey(const QString &key) { m_cell.setThemeKey(key); }
    void setImage(const QImage &image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BRTTImageCell m_cell;
};
