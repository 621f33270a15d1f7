// A small borderless window attached to another window that shows one view
// and points at a spot of that window with an arrow: the balloon an in-place
// editor opens in. It is a child window of its parent, so it stays above it,
// moves off with it and goes when it is deleted. It answers Escape with
// escapePressed(); what a key means is up to the view's owner.
// States: hidden until pointAt() shows it. Owned by whoever made it (its
// parent window deletes it at the latest).
#pragma once

#include <QPainterPath>
#include <QWidget>

namespace tabwright {

class CalloutWindow : public QWidget
{
    Q_OBJECT
public:
    // Height and width of the arrow, and the margin around the view.
    static constexpr int ArrowHeight = 11;
    static constexpr int ArrowWidth = 22;
    static constexpr int Margin = 10;

    // Takes `view` into the window.
    CalloutWindow(QWidget *view, QWidget *parentWindow);

    QWidget *view() const { return m_view; }

    // Shows the window below `point` of the parent window (its coordinates),
    // the arrow's tip `distance` below the point, kept on the parent's screen
    // sideways; raises it and makes it the active window.
    void pointAt(const QPoint &point, int distance);
    // Where the arrow's tip is, in global coordinates.
    QPoint arrowTip() const;
    // The balloon with its arrow, in the window's coordinates; the window
    // shows nothing outside it.
    QPainterPath balloonPath() const;

signals:
    void escapePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateMask();

    QWidget *m_view;
    int m_arrowX = 0; // the tip's x in the window
};

} // namespace tabwright
