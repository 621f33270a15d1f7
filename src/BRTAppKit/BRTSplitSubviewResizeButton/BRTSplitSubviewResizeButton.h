// A small grip inside a pane: dragging it sideways resizes the pane (see
// BRTSplitSubviewResizeButtonCell). In the first pane of its split view it
// widens the pane on rightward drags, elsewhere on leftward ones. It looks
// like a small square button showing its picture.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitSubviewResizeButton/BRTSplitSubviewResizeButtonCell.h"

#include <QAbstractButton>

class BRTSplitSubviewResizeButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BRTSplitSubviewResizeButton(QWidget *parent = nullptr);

    BRTSplitSubviewResizeButtonCell &cell() { return m_cell; }
    QSize sizeHint() const override { return {15, 15}; }
    // Chooses the grip's side from the pane it sits in directly, once the
    // grip stands in its place: the first time it is shown, unless this was
    // called before. A side set afterwards stays.
    void awakeFromNib();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BRTSplitSubviewResizeButtonCell m_cell;
    double m_lastX = 0;
    bool m_awake = false;
};
