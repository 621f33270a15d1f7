/*
 * Holds a fixed palette of eight label colours in one shared instance, created on first use and
 * never freed, with index 0 transparent for no label. Static lookups give a palette colour, a
 * lettering colour for each label type, and fixed border and fill colours.
 */
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelColors.h"

namespace {

QColor calibrated(int red, int green, int blue, float alpha = 1.0f)
{
    // Components given in 0–255 become fractions.
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, alpha);
}

} // namespace

BRTColorLabelColors::BRTColorLabelColors()
    : m_colorList{QColor(Qt::transparent),  calibrated(252, 99, 89),  calibrated(246, 170, 62),
                  calibrated(235, 219, 65), calibrated(174, 216, 65), calibrated(92, 160, 255),
                  calibrated(194, 138, 217), calibrated(168, 168, 168)}
{
}

BRTColorLabelColors &BRTColorLabelColors::sharedPVNColorLabelColors()
{
    static BRTColorLabelColors *shared = new BRTColorLabelColors;
    return *shared;
}

QColor BRTColorLabelColors::getLabelColorAtindex(qint64 index)
{
    // Index 0 and anything beyond the palette give an invalid colour.
    if (index < 1 || index > 7)
        return QColor();
    return sharedPVNColorLabelColors().colorList().at(index);
}

QColor BRTColorLabelColors::letteringColorForLabelType(int type)
{
    // Types −1, 4, 5 and 6 take white lettering; every other type takes black.
    switch (type) {
    case -1:
    case 4:
    case 5:
    case 6:
        return QColor(Qt::white);
    default:
        return QColor(Qt::black);
    }
}

// The desktop has no control tint setting: the blue variant serves.
QColor BRTColorLabelColors::borderColor()
{
    return calibrated(96, 143, 192);
}

QColor BRTColorLabelColors::fillColor()
{
    return calibrated(111, 166, 223, 0.75f);
}
