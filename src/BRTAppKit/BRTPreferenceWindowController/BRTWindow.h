// The preferences window: a main window that tells its controller when it
// closes, moves or becomes the active window, and records whether it may be
// resized and zoomed (maximised).
#pragma once

#include <QMainWindow>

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
    BRTWindow(const QRect &contentRect, unsigned styleMask, QWidget *parent = nullptr);

    unsigned styleMask() const { return m_styleMask; }
    bool canResize() const { return m_canResize; }
    void setCanResize(bool canResize) { m_canResize = canResize; }
    bool canZoom() const { return m_canZoom; }
    void setCanZoom(bool canZoom);

signals:
    void windowWillClose();
    void windowDidMove();
    void windowDidBecomeMain();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    unsigned m_styleMask;
    bool m_canResize = false;
    bool m_canZoom = false;
};
