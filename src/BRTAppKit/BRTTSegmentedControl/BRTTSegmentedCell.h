// The themed segmented cell: with a theme, an outlined bar whose segments
// carry the theme's gradient (the selected one its pressed gradient), one-
// point separators and labels in the theme's text colour beside optional
// images; without one, the style's own buttons side by side. The cell keeps
// the segments and the selection; its control owns it and feeds it clicks.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTTheme.h"

#include <QCborMap>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;
class QWidget;

class BRTTSegmentedCell : public BRTThemedObject
{
public:
    struct Segment
    {
        QString label;
        QImage image;
        qreal width = 0; // 0 shares the room left over equally
        ImageScaling imageScaling = ImageScaling::ProportionallyDown;
    };

    BRTTSegmentedCell() = default;
    // From an archive written by encodeWithCoder(): the segments (label,
    // image, width, scaling), style, selection, enabled state, background
    // style, font and theme key; a malformed or missing value gives its
    // default. The highlight is the state of a press and is not archived.
    explicit BRTTSegmentedCell(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;
    BRTTSegmentedCell copy() const { return *this; }

    QString themeKey() const override { return m_themeKey; }
    void setThemeKey(const QString &key) override { m_themeKey = key; }

    qsizetype segmentCount() const { return m_segments.size(); }
    // Grows or shrinks the list; new segments are empty.
    void setSegmentCount(qsizetype count);
    const Segment &segment(qsizetype index) const { return m_segments.at(index); }
    void setLabelForSegment(const QString &label, qsizetype index) { m_segments[index].label = label; }
    void setImageForSegment(const QImage &image, qsizetype index) { m_segments[index].image = image; }
    void setWidthForSegment(qreal width, qsizetype index) { m_segments[index].width = width; }
    void setImageScalingForSegment(ImageScaling scaling, qsizetype index) { m_segments[index].imageScaling = scaling; }
    // -1 when none is selected.
    qsizetype selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(qsizetype index);

    SegmentStyle segmentStyle() const { return m_segmentStyle; }
    // Only the rounded and small square styles are drawn; any other is
    // refused with a log line and the style stays.
    void setSegmentStyle(SegmentStyle style);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }

    // Some segment has a non-empty label.
    bool hasText() const;
    QRectF drawingRectForBounds(const QRectF &bounds) const;
    QRectF rectForSegmentInFrame(qsizetype index, const QRectF &frame) const;
    // The segment under `point`, or -1.
    qsizetype segmentAtPointInFrame(const QPointF &point, const QRectF &frame) const;

    void drawWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const;
    void drawSegmentInFrame(QPainter &painter, qsizetype index, const QRectF &frame, const QWidget *view) const;
    void drawInteriorForSegmentWithFrame(QPainter &painter, qsizetype index, const QRectF &frame) const;

    // Where the image and the label of a segment go within `frame`; an
    // empty rectangle for a part that is not drawn.
    struct InteriorLayout
    {
        QRectF imageRect;
        QRectF labelRect;
        QImage image; // the picture to draw, scaled when the segment asks
    };
    InteriorLayout interiorLayoutForSegment(qsizetype index, const QRectF &frame) const;

private:
    BRTTheme *theme() const;
    void drawStyledSegment(QPainter &painter, qsizetype index, const QRectF &rect, const QWidget *view) const;

    QString m_themeKey;
    QList<Segment> m_segments;
    qsizetype m_selectedSegment = -1;
    SegmentStyle m_segmentStyle = SegmentStyle::Rounded;
    bool m_enabled = true;
    bool m_highlighted = false;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Light;
    QFont m_font;
};
