// Lengths are kept in points (1/72 inch) and shown in a unit of the user's
// choice. The unit numbers and application contexts below are stored in the
// user defaults, so their values never change. Every conversion goes
// through points and is rounded to single precision, so a value converted
// for display and back lands on the same float.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

using BRTMeasurementUnitType = qint64;
inline constexpr BRTMeasurementUnitType BRTPointUnit = 0;
inline constexpr BRTMeasurementUnitType BRTMeterUnit = 1;
inline constexpr BRTMeasurementUnitType BRTCentimeterUnit = 2;
inline constexpr BRTMeasurementUnitType BRTMillimeterUnit = 3;
inline constexpr BRTMeasurementUnitType BRTInchUnit = 4;

// The application's unit contexts, one stored unit each.
using GDNAppUnitType = qint32;
inline constexpr GDNAppUnitType GDNAppPageUnit = 0;
inline constexpr GDNAppUnitType GDNAppFontUnit = 1;
inline constexpr GDNAppUnitType GDNAppLineUnit = 2;
inline constexpr GDNAppUnitType GDNAppTextRulerUnit = 3;

// An unknown from-unit is taken as points; an unknown to-unit gives 0.
double BRTConvertUnitValue(BRTMeasurementUnitType from, BRTMeasurementUnitType to, double value);
QRectF BRTConvertUnitRect(BRTMeasurementUnitType from, BRTMeasurementUnitType to, const QRectF &rect);
QSizeF BRTConvertUnitSize(BRTMeasurementUnitType from, BRTMeasurementUnitType to, const QSizeF &size);
QPointF BRTConvertUnitPoint(BRTMeasurementUnitType from, BRTMeasurementUnitType to, const QPointF &point);

// "BRTUnitPointType" ... "BRTUnitInchType"; a null string for other values.
QString BRTUnitTypeKey(BRTMeasurementUnitType unit);
// Localized long name ("Points") and short name ("pt"); null for other values.
QString BRTMeasurementUnitDisplayName(BRTMeasurementUnitType unit);
QString BRTUnitShortName(BRTMeasurementUnitType unit);
// The unit whose short name is what remains of `text` without decimal
// digits, white space and punctuation ("2,5 cm" names centimetres).
bool BRTUnitTypeForSuffix(const QString &text, BRTMeasurementUnitType *unit);

namespace BRTMeasurementLib {
inline const QString TableName = QStringLiteral("BRTMeasurementLib");
inline const QString SeparatorTableName = QStringLiteral("BRTMeasurementTextField");
inline const QString SeparatorKey = QStringLiteral("BRTMeasurementTextFieldSeparatorChar");
// The localized text between a number and its unit suffix.
QString separatorText();
} // namespace BRTMeasurementLib
