// The value and look of a colour label strip: eight 16-point slots side by
// side, a cross meaning "no label" and seven coloured dots, with a ring over
// the chosen slot. The value is a colour label type (BRTColorLabelColors),
// kept within -1...7 by every setter; the cell converts it to and from
// numbers, strings and lists as a control's value. It paints into a given
// frame and knows nothing of events: BRTColorLabelWidget tracks the mouse.
//
// The strip is laid out y-up, as drawn on its control: slot k spans x from
// 16k to 16k + 16 and the lowest 16 points of the control.
#pragma once

#include <QCborMap>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

class QPainter;

class BRTColorLabelWidgetCell
{
public:
    // Value 0.
    BRTColorLabelWidgetCell();
    // The string's integer value.
    explicit BRTColorLabelWidgetCell(const QString &text);
    // Value 0; the image is not shown.
    explicit BRTColorLabelWidgetCell(const QImage &image);
    // "_colorLabelType" as stored, not clamped; 0 when missing.
    explicit BRTColorLabelWidgetCell(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;

    // The view asked to repaint when the value changes.
    QWidget *controlView() const { return m_controlView; }
    void setControlView(QWidget *view) { m_controlView = view; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    int colorLabelType() const { return int(m_colorLabelType); }
    // Clamps to -1...7 and repaints the control view.
    void setColorLabelType(int type);
    int intValue() const { return colorLabelType(); }
    void setIntValue(int value) { setColorLabelType(value); }
    float floatValue() const { return float(m_colorLabelType); }
    void setFloatValue(float value) { setDoubleValue(value); }
    double doubleValue() const { return double(m_colorLabelType); }
    // Cut toward zero; beyond the range it takes the nearer end, and NaN,
    // which names no label, gives -1.
    void setDoubleValue(double value);
    QString stringValue() const { return QString::number(m_colorLabelType); }
    void setStringValue(const QString &text);
    // The type as an int.
    QVariant objectValue() const { return QVariant(colorLabelType()); }
    // A number or a string gives its integer value; a list of one value, or
    // of values all equal to the first, gives that value; anything else
    // (nothing, a list of differing values, a date) gives -1.
    void setObjectValue(const QVariant &value);
    // -1 when `other`'s integer value is larger than the type, 1 when it is
    // smaller, 0 when equal.
    int compare(const QVariant &other) const;

    // The type under a point of the control: x / 16 cut toward zero, held
    // within -1...7.
    static int typeAtPoint(QPointF point);

    // `frame` is the cell's frame in `controlView`'s y-down coordinates.
    void drawInteriorWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView) const;

    static QImage crossImage();
    static QImage highlightImage();

private:
    QPointer<QWidget> m_controlView;
    qint64 m_colorLabelType = 0;
    bool m_enabled = true;
};
