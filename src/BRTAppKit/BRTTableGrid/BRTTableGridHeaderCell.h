// Paints one column or row header: its edge lines, the selection tint when
// its state is on, and its title (column titles left-aligned, row titles
// centred). The grid paints the gradient behind the headers itself.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTextCache.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTypes.h"

#include <QString>

class QPainter;
class QRectF;

class BRTTableGridHeaderCell
{
public:
    BRTTableGridHeaderCell();

    BRTTableGridHeaderOrientation orientation() const { return m_orientation; }
    void setOrientation(BRTTableGridHeaderOrientation orientation) { m_orientation = orientation; }
    bool state() const { return m_state; }
    void setState(bool on) { m_state = on; }
    const QString &stringValue() const { return m_stringValue; }
    void setStringValue(const QString &value) { m_stringValue = value; }

    void drawWithFrame(QPainter &painter, const QRectF &frame, const QColor &selectionColor) const;
    void drawInteriorWithFrame(QPainter &painter, const QRectF &frame) const;

private:
    BRTTableGridHeaderOrientation m_orientation = BRTTableGridColumnHeaderOrientation;
    bool m_state = false;
    QString m_stringValue;
    mutable BRTTableGridTextCache m_texts;
};
