// The work of a pane resize grip: each horizontal drag step widens or narrows
// the enclosing pane within its limits, and a step below the minimum
// collapses a pane that allows it, which ends the drag. The side the grip
// serves is its image position: right widens on rightward drags.
#pragma once

#include <QImage>

class BRTResizablePane;
class QWidget;

class BRTSplitSubviewResizeButtonCell
{
public:
    enum ImagePosition { ImageLeft = 2, ImageRight = 3 };

    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position) { m_imagePosition = position; }
    // The picture "BRTSplitSubviewResizeButtonResizeImage" of the
    // resources, loaded once per process.
    static const QImage &image();

    // The nearest ancestor of `view` (never `view` itself) that is a pane.
    static BRTResizablePane *enclosingSplitPaneOfView(const QWidget *view);

    void beginTracking(const QWidget *controlView);
    // One drag step of `deltaX` pixels; false once tracking has ended.
    bool trackDrag(double deltaX);
    void endTracking();
    bool isTracking() const { return m_tracking; }

private:
    ImagePosition m_imagePosition = ImageRight;
    BRTResizablePane *m_pane = nullptr;
    bool m_tracking = false;
};
