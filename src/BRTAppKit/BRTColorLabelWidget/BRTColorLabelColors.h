// The process-wide palette of the seven colour labels, and the lettering
// colour that reads on each. A colour label type is a small signed number:
// -1 no single value (several objects with different labels), 0 no label,
// 1 red, 2 orange, 3 yellow, 4 green, 5 blue, 6 purple, 7 grey.
// The palette is made on first use and lives as long as the process.
#pragma once

#include <QColor>
#include <QList>

class BRTColorLabelColors
{
public:
    static BRTColorLabelColors &sharedPVNColorLabelColors();

    // Entries 0 (clear, never handed out) to 7, in type order.
    const QList<QColor> &colorList() const { return m_colorList; }

    // The colour of labels 1 to 7; invalid for 0 and everything outside.
    static QColor getLabelColorAtindex(qint64 index);
    static QColor getLabelColorForLabelType(int type) { return getLabelColorAtindex(type); }
    // White on the dark labels (and on "no single value"), black elsewhere.
    static QColor letteringColorForLabelType(int type);

    // Frame and fill that match the desktop's control tint.
    static QColor borderColor();
    static QColor fillColor();

    BRTColorLabelColors(const BRTColorLabelColors &) = delete;
    BRTColorLabelColors &operator=(const BRTColorLabelColors &) = delete;

private:
    BRTColorLabelColors();
    QList<QColor> m_colorList;
};
