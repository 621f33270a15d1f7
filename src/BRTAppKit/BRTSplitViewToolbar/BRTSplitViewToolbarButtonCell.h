// Paints a pane toolbar button: a bezel gradient, the image and the title.
// The bezel gradient and the image opacity are shared by every cell of the
// process and follow the application's activation: bright while any of its
// windows is active, dimmed otherwise.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace tabwright { class Gradient; }
class QFont;
class QPainter;

class BRTSplitViewToolbarButtonCell
{
public:
    enum ImagePosition { ImageLeft, ImageRight };

    int align() const { return m_align; }
    void setAlign(int align) { m_align = align; }
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position) { m_imagePosition = position; }
    bool imageDimsWhenDisabled() const { return m_imageDimsWhenDisabled; }
    void setImageDimsWhenDisabled(bool dims) { m_imageDimsWhenDisabled = dims; }

    // The shared look: bright after a window became active, dimmed after the
    // application lost activation.
    static void parentWindowDidBecomeKey();
    static void parentWindowDidResignKey();
    static const tabwright::Gradient &normalGradient();
    static double imageOpacity();
    static const tabwright::Gradient &pressedGradient();

    struct State
    {
        bool highlighted = false;
        bool enabled = true;
    };
    void drawBezelWithFrame(QPainter &painter, const QRect &frame, const State &state) const;
    // Places the image in a control of `viewSize`: centred without a title,
    // else 10 from the side its position names.
    QRect imageRect(const QImage &image, QSize viewSize, bool hasTitle) const;
    void drawImage(QPainter &painter, const QImage &image, QSize viewSize, bool hasTitle, const State &state) const;
    // Answers the frame the title was drawn in.
    QRect drawTitle(QPainter &painter, const QString &title, const QFont &font, const QRect &frame,
                    const State &state) const;

private:
    int m_align = 0;
    ImagePosition m_imagePosition = ImageLeft;
    bool m_imageDimsWhenDisabled = true;
};
