// The preferences window: a main window that tells its controller when it
// closes, moves or becomes the active window, and records whether it may be
// resized (a size grip in its corner) and zoomed. Zooming, which the title
// bar's maximise button asks for, takes a resizable window to the frame its
// controller names, and back to the user's frame; it never fills the screen
// unless asked to.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QSizeGrip;

// The window style bits of the preferences window's creators.
enum BRTWindowStyleMask : unsigned {
    BRTWindowStyleMaskTitled = 1,
    BRTWindowStyleMaskClosable = 2,
    BRTWindowStyleMaskMiniaturizable = 4,
    BRTWindowStyleMaskResizable = 8,
};

class BRTWindow : public QMainWindow
{
    Q_OBJECT

public:
    // A resizable window has a zoom (maximise) button from the start; both
    // recorded switches start off.
    BRTWindow(const QRect &contentRect, unsigned styleMask, QWidget *parent = nullptr);

    unsigned styleMask() const { return m_styleMask; }
    bool canResize() const { return m_canResize; }
    // Shows or hides the size grip (a resizable window's only).
    void setCanResize(bool canResize);
    bool canZoom() const { return m_canZoom; }
    void setCanZoom(bool canZoom);

    // The frame a zoom goes to, given the screen's free area as the default
    // frame; without one, that area.
    using StandardFrameQuery = std::function<QRect(const QRect &defaultFrame)>;
    void setWindowWillUseStandardFrame(StandardFrameQuery query) { m_windowWillUseStandardFrame = std::move(query); }
    // From the frame the user gave the window to the standard frame, or,
    // when the window stands there, back.
    void zoom();

signals:
    void windowWillClose();
    void windowDidMove();
    void windowDidBecomeMain();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeSizeGrip();

    unsigned m_styleMask;
    bool m_canResize = false;
    bool m_canZoom = false;
    StandardFrameQuery m_windowWillUseStandardFrame;
    // The frame to come back to from the standard frame.
    std::optional<QRect> m_userFrame;
    QPointer<QSizeGrip> m_sizeGrip;
};
