// An item delegate for list and table rows that shows, around the editable
// text, an image on the left, an info text after it, a status image and a
// further image on the right, and a colour label: a pill in the label's
// palette colour behind the text, or, while the row is selected, a dot at
// the text's right end. One layout step (BRTLabeledImageTextLayout) gives
// the rectangles for drawing and for the editor alike, so the editor lies
// exactly over the drawn text.
//
// The delegate's own settings serve every row; a model overrides them per
// row through the roles below (the text is the display role, the left image
// the decoration role). Its editor takes and gives back a text of any
// length.
#pragma once

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/BRTAppKit/BRTLabeledImageTextCell/BRTLabeledImageTextLayout.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStyledItemDelegate>

#include <optional>

class BRTLabeledImageTextCell : public AnyLengthItemDelegate
{
    Q_OBJECT

public:
    enum Role {
        InfoTextRole = Qt::UserRole + 0x4c49,
        RightImageRole,
        StatusImageRole,
        ColorLabelTypeRole,
    };

    explicit BRTLabeledImageTextCell(QObject *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QImage rightImage() const { return m_rightImage; }
    void setRightImage(const QImage &image) { m_rightImage = image; }
    QImage statusImage() const { return m_statusImage; }
    void setStatusImage(const QImage &image) { m_statusImage = image; }
    QString infoText() const { return m_infoText; }
    void setInfoText(const QString &text) { m_infoText = text; }

    int colorLabelType() const { return m_colorLabelType; }
    // A new type takes its palette colour (none for 0 and outside 1...7); the
    // same type keeps the colour it has.
    void setColorLabelType(int type);
    // Invalid when the type has no colour.
    QColor labelColor() const { return m_labelColor; }

    double minImageWidth() const { return m_minImageWidth; }
    void setMinImageWidth(double width) { m_minImageWidth = width; }
    double leftInset() const { return m_leftInset; }
    void setLeftInset(double inset) { m_leftInset = inset; }
    double rightInset() const { return m_rightInset; }
    void setRightInset(double inset) { m_rightInset = inset; }
    bool middleAlignedText() const { return m_middleAlignedText; }
    void setMiddleAlignedText(bool middle) { m_middleAlignedText = middle; }

    // Whether the image areas are first filled with the background colour.
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // The layout of a row of `frame`, with this delegate's settings and the
    // row's text in `font`.
    BRTLabeledImageTextLayout calcDrawInfo(const QRectF &frame, bool highlighted, const QString &text,
                                           const QFont &font) const;

    // The pill of `layout` in the label colour, shading to a lighter tint at
    // the top, over the background when the cell draws one; `frame` gives
    // its roundness.
    void drawLabelColorWithFrame(QPainter &painter, const QRectF &frame, const BRTLabeledImageTextLayout &layout) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    // The delegate's settings with the row's roles laid over them.
    struct Row
    {
        QString text;
        QImage image, rightImage, statusImage;
        QString infoText;
        QColor labelColor;
    };
    Row rowForIndex(const QModelIndex &index) const;
    BRTLabeledImageTextLayout layOut(const Row &row, const QRectF &frame, bool highlighted, const QFont &font) const;
    const QFontMetricsF &metricsForFont(const QFont &font) const;
    // A pill lies under the row's content, on the background; the dot of a
    // selected row lies over it.
    enum LabelPlace { LabelUnderContent, DotOverContent };
    void drawLabel(QPainter &painter, const QRectF &frame, const QRectF &labelRect, const QColor &labelColor,
                   LabelPlace place) const;

    QImage m_image;
    QImage m_rightImage;
    QImage m_statusImage;
    QString m_infoText;
    int m_colorLabelType = 0;
    QColor m_labelColor;
    double m_minImageWidth = 0;
    double m_leftInset = 0;
    double m_rightInset = 0;
    bool m_middleAlignedText = false;
    bool m_drawsBackground = false;
    QColor m_backgroundColor;
    mutable std::optional<QFontMetricsF> m_metrics;
    mutable QFont m_metricsFont;
};
