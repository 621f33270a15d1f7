// The grip at one end of a pane toolbar: three short lines. Dragging it moves
// the divider of the split view whose extra grab area (as the split view's
// delegate gives it) lies under the press.
#pragma once

#include <QWidget>

class BRTSplitView;

class BRTSplitViewToolbarDraggingHandle : public QWidget
{
    Q_OBJECT
public:
    explicit BRTSplitViewToolbarDraggingHandle(QWidget *parent = nullptr);

    // Whether the split view's dividers are vertical (panes side by side).
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_vertical = false;
    int m_divider = -1; // the divider being dragged, -1 when none
    int m_offset = 0;   // press position minus the divider's position
};
