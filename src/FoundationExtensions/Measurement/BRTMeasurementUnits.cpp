/*
 * Converts lengths between units through points, and looks up localized unit names and keys. The
 * three key tables are indexed by unit number, so their order must follow the constants 0 to 4 and
 * LastUnit. A new unit needs an entry in each table and in both switches. Suffix detection strips
 * digits, spaces and punctuation, then compares what is left with each short name.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"

#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/platform/StringsTable.h"

#include <QChar>

using namespace tabwright;

namespace {

// Bounds both the table indexing and the suffix loop; it must be the highest unit number.
constexpr BRTMeasurementUnitType LastUnit = BRTInchUnit;

const char *const LongNameKeys[] = {"BRTMeasurementLibPoint", "BRTMeasurementLibMeter",
                                    "BRTMeasurementLibCentimeter", "BRTMeasurementLibMillimeter",
                                    "BRTMeasurementLibInch"};
const char *const ShortNameKeys[] = {"BRTMeasurementLibSCPoint", "BRTMeasurementLibSCMeter",
                                     "BRTMeasurementLibSCCentimeter", "BRTMeasurementLibSCMillimeter",
                                     "BRTMeasurementLibSCInch"};
const char *const UnitKeys[] = {"BRTUnitPointType", "BRTUnitMeterType", "BRTUnitCentimeterType",
                                "BRTUnitMillimeterType", "BRTUnitInchType"};

bool isKnownUnit(BRTMeasurementUnitType unit)
{
    // The unit type is signed, so negative values are rejected as well as values that are too
    // large.
    return unit >= 0 && unit <= LastUnit;
}

QString unitString(BRTMeasurementUnitType unit, const char *const keys[])
{
    if (!isKnownUnit(unit))
        return {};
    return StringsTable::localizedString(BRTMeasurementLib::TableName, QString::fromLatin1(keys[unit]));
}

double toPoints(BRTMeasurementUnitType from, double value)
{
    switch (from) {
    // Dividing by the size of one point in the unit: 2.54 cm gives 2.54 / (2.54 / 72) = 72 points.
    case BRTMeterUnit: return value / (0.0254 / 72.0);
    case BRTCentimeterUnit: return value / (2.54 / 72.0);
    case BRTMillimeterUnit: return value / (25.4 / 72.0);
    case BRTInchUnit: return value * 72.0;
    default: return value;
    }
}

double fromPoints(BRTMeasurementUnitType to, double value)
{
    switch (to) {
    case BRTPointUnit: return value;
    // For example, 144 points in millimetres is 144 × 25.4 / 72 = 50.8.
    case BRTMeterUnit: return value * 0.0254 / 72.0;
    case BRTCentimeterUnit: return value * 2.54 / 72.0;
    case BRTMillimeterUnit: return value * 25.4 / 72.0;
    case BRTInchUnit: return value / 72.0;
    default: return 0.0;
    }
}

} // namespace

double BRTConvertUnitValue(BRTMeasurementUnitType from, BRTMeasurementUnitType to, double value)
{
    // Zero returns at once for any pair of units, even an unknown target unit.
    if (value == 0.0)
        return 0.0;
    // Rounding to float makes 1 cm, about 28.3464567 points, land on the nearest float. Converting
    // display values back therefore repeats exactly.
    return double(float(fromPoints(to, toPoints(from, value))));
}

QRectF BRTConvertUnitRect(BRTMeasurementUnitType from, BRTMeasurementUnitType to, const QRectF &rect)
{
    // The origin and the size are rounded separately, so the right edge is the converted x plus
    // the converted width.
    return QRectF(BRTConvertUnitPoint(from, to, rect.topLeft()), BRTConvertUnitSize(from, to, rect.size()));
}

QSizeF BRTConvertUnitSize(BRTMeasurementUnitType from, BRTMeasurementUnitType to, const QSizeF &size)
{
    return QSizeF(BRTConvertUnitValue(from, to, size.width()), BRTConvertUnitValue(from, to, size.height()));
}

QPointF BRTConvertUnitPoint(BRTMeasurementUnitType from, BRTMeasurementUnitType to, const QPointF &point)
{
    return QPointF(BRTConvertUnitValue(from, to, point.x()), BRTConvertUnitValue(from, to, point.y()));
}

QString BRTUnitTypeKey(BRTMeasurementUnitType unit)
{
    return isKnownUnit(unit) ? QString::fromLatin1(UnitKeys[unit]) : QString();
}

QString BRTMeasurementUnitDisplayName(BRTMeasurementUnitType unit)
{
    return unitString(unit, LongNameKeys);
}

QString BRTUnitShortName(BRTMeasurementUnitType unit)
{
    return unitString(unit, ShortNameKeys);
}

bool BRTUnitTypeForSuffix(const QString &text, BRTMeasurementUnitType *unit)
{
    // Removes decimal digits, white space and most punctuation. Letters, symbols and other number
    // forms remain, so "-2,5 cm" leaves "cm", while "2 cm²" leaves "cm²" and matches no unit.
    const QString suffix = BRTNSStringExtension::stringByRemovingCharactersInSet(text, [](char32_t c) {
        switch (QChar::category(c)) {
        case QChar::Number_DecimalDigit:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            return true;
        default:
            return QChar::isSpace(c);
        }
    });
    // Comparison is exact and case-sensitive, and the first matching unit in number order wins. On
    // no match, *unit is left untouched.
    for (BRTMeasurementUnitType candidate = 0; candidate <= LastUnit; ++candidate) {
        if (suffix == BRTUnitShortName(candidate)) {
            if (unit)
                *unit = candidate;
            return true;
        }
    }
    return false;
}

QString BRTMeasurementLib::separatorText()
{
    // The separator comes from the text field's table, not from the measurement library table.
    return StringsTable::localizedString(SeparatorTableName, SeparatorKey);
}
