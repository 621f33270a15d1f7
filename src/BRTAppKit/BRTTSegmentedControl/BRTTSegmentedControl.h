// A row of segments drawn by a BRTTSegmentedCell, one of which can be
// selected. A click selects the segment it was pressed and released on; the
// cell is highlighted while the button is down.
#pragma once

#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedCell.h"

#include <QWidget>

class BRTTSegmentedControl : public QWidget
{
    Q_OBJECT
    // The cell's background style (0 light, 1 dark), as containers hand it down.
    Q_PROPERTY(int backgroundStyle READ backgroundStyle WRITE setBackgroundStyle)

public:
    explicit BRTTSegmentedControl(QWidget *parent = nullptr);
    explicit BRTTSegmentedControl(const QCborMap &cellCoder, QWidget *parent = nullptr);

    BRTTSegmentedCell &cell() { return m_cell; }
    const BRTTSegmentedCell &cell() const { return m_cell; }
    int backgroundStyle() const { return int(m_cell.backgroundStyle()); }
    void setBackgroundStyle(int style)
    {
        m_cell.setBackgroundStyle(BackgroundStyle(style));
        update();
    }

    void setThemeKey(const QString &key) { m_cell.setThemeKey(key); }
    // In the control's own units (see BRTNSViewExtension::drawingRect).
    QRectF rectForSegment(qsizetype index) const;

    QSize sizeHint() const override;

signals:
    void selectedSegmentChanged(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    BRTTSegmentedCell m_cell;
    qsizetype m_trackedSegment = -1;
};
