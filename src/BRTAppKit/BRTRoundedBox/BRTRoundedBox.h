// A box with a light rounded face, a coloured border and a title tab in its
// top-left corner (or a title bar across its whole top edge, when asked or
// when the title leaves too little room for a tab). A selected box shows tab
// and border in the selection colour. Other widgets go into contentView(),
// which lies under the title inside the border and is drawn over the box.
//
// The geometry is stated y-up, as the box is laid out: the outline runs
// through whole points half the border width inside the bounds.
#pragma once

#include "tabwright/platform/BezierPath.h"

#include <QColor>
#include <QFont>
#include <QFrame>

class BRTRoundedBox : public QFrame
{
    Q_OBJECT

public:
    // With setDefaults() applied; later setters win.
    explicit BRTRoundedBox(QWidget *parent = nullptr);
    explicit BRTRoundedBox(const QRect &frame, QWidget *parent = nullptr);

    // Border width 2, grey border, white bold small title, face white 0.9,
    // a tab, not selected.
    void setDefaults();

    QWidget *contentView() const { return m_contentView; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &font);
    double borderWidth() const { return m_borderWidth; }

    bool drawsFullTitleBar() const { return m_drawsFullTitleBar; }
    void setDrawsFullTitleBar(bool full);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // Shows at the next repaint only.
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    bool preservesContentDuringLiveResize() const { return true; }

    // The y-up rectangle the outline is drawn on, and the y-up rectangle of
    // the title, for a box of `size`.
    QRectF outlineRect(const QSizeF &size) const;
    QRectF titleRect(const QSizeF &size) const;
    // The outline through whole points of `rect`, its corners rounded.
    static tabwright::BezierPath outlinePathWithinRect(const QRectF &rect);
    // The tab (or full bar) around `titleRect` at the top of `rect`, y-up.
    tabwright::BezierPath titlePathWithinRectCornerRadiusTitleRect(const QRectF &rect, double radius,
                                                        const QRectF &titleRect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor tabColor() const;
    void layOutContentView();

    QWidget *m_contentView;
    QString m_title;
    QFont m_titleFont;
    double m_borderWidth = 2.0;
    QColor m_borderColor;
    QColor m_titleColor;
    QColor m_backgroundColor;
    bool m_drawsFullTitleBar = false;
    bool m_selected = false;
};
