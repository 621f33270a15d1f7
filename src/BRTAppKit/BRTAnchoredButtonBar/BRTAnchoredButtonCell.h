// The look of the bar buttons: the bar's grey face, hairlines that depend
// on whether the button stands in a bottom or a top bar and touches one of
// its ends, an 11-point label with a light shadow, and a dark overlay while
// pressed. The cells paint into a given frame (y-down, as Qt's buttons are)
// and hold no state of their own: the button hands them its enabled and
// pressed state, title and image.
//
// An image whose "name" text is "NSActionTemplate" (actionTemplateImage())
// is drawn at 10 x 10 points; the image itself is never changed.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// What a cell draws.
struct BRTBarButtonContent
{
    QString title;
    QImage image;
    bool enabled = true;
    bool highlighted = false;
};

class BRTAnchoredButtonCell
{
public:
    virtual ~BRTAnchoredButtonCell() = default;

    // Bar buttons are always of the small size.
    static constexpr int controlSize = 1;

    // Bezel, image and title, then the pressed overlay.
    void drawWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView,
                             const BRTBarButtonContent &content) const;
    virtual void drawBezelWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView) const;
    virtual QRectF highlightRectForBounds(const QRectF &frame) const { return frame; }
    virtual QRectF titleRectForBounds(const QRectF &frame) const;
    void drawImageWithFrameInView(QPainter &painter, const QImage &image, const QRectF &frame) const;

    static QColor textColor(bool enabled);
    static QColor imageColor(bool enabled);
    static QFont titleFont();
    // Draws `title` in `rect` with the label's colour, font and shadow.
    static void drawTitleInRect(QPainter &painter, const QString &title, const QRectF &rect, bool enabled,
                                Qt::Alignment alignment = Qt::AlignCenter);

    // Our action icon, named "NSActionTemplate".
    static QImage actionTemplateImage();
    static bool isActionTemplate(const QImage &image);
    // The size an image is drawn at: 10 x 10 for the action icon.
    static QSizeF drawnSizeOfImage(const QImage &image);
    // The image in `color` (cached per image and colour).
    static QImage tintedImage(const QImage &image, const QColor &color);

    // Whether `controlView` stands in a bottom bar; anything else counts as
    // a top bar.
    static bool isInBottomBar(const QWidget *controlView);
    // The bezel of anchored buttons and pop-ups alike.
    static void drawAnchoredBezel(QPainter &painter, const QRectF &frame, const QWidget *controlView);
    static QColor calibratedWhite(float level, float alpha = 1.0f);
};

// The bezel of a button standing outside a bar, inset two points at top and
// bottom; the pressed overlay leaves one point at top and bottom.
class BRTUnanchoredButtonCell : public BRTAnchoredButtonCell
{
public:
    void drawBezelWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView) const override;
    QRectF highlightRectForBounds(const QRectF &frame) const override { return frame.adjusted(0, 1, 0, -1); }
};

// The pop-up's look: the anchored bezel with one small arrow (pull-down) or
// two opposed ones (pop-up) at its right end.
class BRTAnchoredPopUpButtonCell
{
public:
    static constexpr int controlSize = 1;

    void drawWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView,
                             const BRTBarButtonContent &content, bool pullsDown) const;
    void drawBorderAndBackgroundWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView,
                                                bool enabled, bool pullsDown) const;
    QRectF titleRectForBounds(const QRectF &frame) const;
    QRectF imageRectForBounds(const QRectF &frame, const QImage &image) const;
    void drawImageWithFrameInView(QPainter &painter, const QImage &image, const QRectF &frame) const;
    void drawArrowInFrame(QPainter &painter, const QRectF &frame, bool enabled, bool pullsDown) const;

    // The arrow image, pointing down.
    static QImage pullDownArrow();
    // Where the arrows stand in `frame`: the upright one first, then, for a
    // pop-up, the one pointing up.
    static QList<QRectF> arrowRectsInFrame(const QRectF &frame, bool pullsDown);
};
