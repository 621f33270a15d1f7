// What the themed button and pop-up cells share: the flat look of a button
// with a theme (no bezel, a pressed background as fill, glow or gradient,
// the image, the title, gradient lines along chosen sides) and the plain
// style-drawn button without one. The cell keeps the button's settings and
// state; its control owns it, feeds it events and asks it to paint.
// The theme is looked up anew at every drawing step.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTTheme.h"

#include <QCborMap>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

class BRTTFlatButtonCell : public BRTThemedObject
{
public:
    BRTTFlatButtonCell();

    QString themeKey() const override { return m_themeKey; }
    void setThemeKey(const QString &key) override { m_themeKey = key; }
    ThemeHighlightBackgroundMode highlightBackgroundMode() const { return m_highlightBackgroundMode; }
    void setHighlightBackgroundMode(ThemeHighlightBackgroundMode mode) { m_highlightBackgroundMode = mode; }
    ThemeBorderSideMask borderSideMask() const { return m_borderSideMask; }
    void setBorderSideMask(ThemeBorderSideMask mask) { m_borderSideMask = mask; }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position) { m_imagePosition = position; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    CellMask highlightsBy() const { return m_highlightsBy; }
    void setHighlightsBy(CellMask mask) { m_highlightsBy = mask; }
    CellMask showsStateBy() const { return m_showsStateBy; }
    void setShowsStateBy(CellMask mask) { m_showsStateBy = mask; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }

    // 1 when not enabled, plus 4 while highlighted.
    ThemeStateMask stateMask() const;

    // An unbordered image-only cell keeps its image well inside the bounds
    // (more so in glow mode, to leave room for the glow); otherwise the
    // image's own size centred at the left, or in the middle without a title.
    QRectF imageRectForBounds(const QRectF &bounds) const;
    QRectF drawingRectForBounds(const QRectF &bounds) const { return bounds; }

    // The whole cell: bezel, then interior. `view` gives the style and
    // palette of the style-drawn look.
    void drawWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const;
    void drawBezelWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const;
    void drawInteriorWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const;
    void drawImageWithFrame(QPainter &painter, const QImage &image, const QRectF &frame, const QWidget *view) const;
    // The pressed background in the cell's highlight mode.
    void drawHighlightedBackgroundForStateMask(QPainter &painter, ThemeStateMask mask, const QRectF &frame,
                                               const QWidget *view) const;

    virtual QImage imageForStateMask(ThemeStateMask mask) const;
    // Returns the rectangle the title went into (also when nothing was drawn).
    virtual QRectF drawTitleWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const = 0;

protected:
    virtual ~BRTTFlatButtonCell() = default;
    BRTTFlatButtonCell(const BRTTFlatButtonCell &) = default;
    BRTTFlatButtonCell &operator=(const BRTTFlatButtonCell &) = default;

    // The settings of a plain button under their own keys, read and written
    // before the themed cell's keys.
    void decodePlatformSettings(const QCborMap &coder);
    void encodePlatformSettings(QCborMap &coder) const;
    // An unbordered cell always changes its background while highlighted.
    void addBackgroundHighlightWhenUnbordered();
    // The decoding's last step: an unbordered cell highlights its background,
    // unless the archive says its highlight mask was set after that rule.
    void finishDecoding(const QCborMap &coder);

    BRTTheme *theme() const;
    // The title text in `color` (or the view's button text colour) into `rect`.
    void drawPlainTitle(QPainter &painter, const QString &title, const QRectF &rect, const QColor &color,
                        const QWidget *view) const;
    virtual void drawStyledBezel(QPainter &painter, const QRectF &frame, const QWidget *view) const;

    // Whether the image alone fills the cell.
    bool isImageOnly() const { return m_imagePosition == ImagePosition::ImageOnly; }

private:
    // A plain button darkens its image while pressed when it changes grey.
    void drawImageInImageRect(QPainter &painter, const QImage &image, const QRectF &rect) const;
    void drawBorderSides(QPainter &painter, const BRTTheme &theme, ThemeStateMask mask, const QRectF &rect) const;

    QString m_themeKey;
    ThemeHighlightBackgroundMode m_highlightBackgroundMode = ThemeHighlightBackground::Fill;
    ThemeBorderSideMask m_borderSideMask = 0;
    QString m_title;
    QImage m_image;
    ImagePosition m_imagePosition = ImagePosition::NoImage;
    bool m_bordered = false;
    CellMask m_highlightsBy = CellMaskBit::ChangeGray | CellMaskBit::ChangeBackground;
    CellMask m_showsStateBy = 0;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Light;
    bool m_enabled = true;
    bool m_highlighted = false;
    QFont m_font;
};
