// The frameless, translucent window a flip is shown in: it lets mouse
// events through, takes no focus and paints the frame of its renderer at
// the current progress. Made for one flip and closed by its end handler.
#pragma once

#include "tabwright/AppKitExtensions/WindowExtension/FlipFrameRenderer.h"

#include <QWidget>

class FlipWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FlipWindow(const QRect &screenGeometry);

    FlipFrameRenderer &renderer() { return m_renderer; }
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FlipFrameRenderer m_renderer;
    qreal m_progress = 0;
};
