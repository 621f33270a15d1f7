// A small square button of a pane toolbar: an alignment (the side of the bar
// it sits at), a minimum width and one of 13 numbered pictures. Its cell
// paints it; every button repaints when the application's activation changes.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarButtonCell.h"

#include <QAbstractButton>
#include <QImage>

class BRTSplitViewToolbarButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Align { AlignLeft = 0, AlignRight = 1 };
    // Pictures by number; any other number keeps the present picture.
    enum Image {
        NoImage = 0, Add, Remove, QuickLook, Action, Share, IconView, ListView,
        LockLocked, LockUnlocked, GoRight, GoLeft, StopProgress, Refresh
    };

    explicit BRTSplitViewToolbarButton(QWidget *parent = nullptr);

    int toolbarButtonAlign() const { return m_align; }
    void setToolbarButtonAlign(int align);
    double toolbarButtonWidth() const { return m_minimumWidth; }
    void setToolbarButtonWidth(double width) { m_minimumWidth = width; }
    int toolbarButtonImage() const { return m_imageNumber; }
    void setToolbarButtonImage(int number);
    const QImage &image() const { return m_image; }
    void setImagePosition(BRTSplitViewToolbarButtonCell::ImagePosition position);
    BRTSplitViewToolbarButtonCell &cell() { return m_cell; }

    // Titles use the application font at 11 pixels.
    static QFont titleFont();
    // The width the toolbar gives the button: room for its picture and title
    // with 10 pixels around each, never below its minimum.
    int widthInToolbar() const;
    static double widthForContent(double imageWidth, double titleWidth, double minimumWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BRTSplitViewToolbarButtonCell m_cell;
    int m_align = AlignLeft;
    double m_minimumWidth = 28;
    int m_imageNumber = NoImage;
    QImage m_image;
};
