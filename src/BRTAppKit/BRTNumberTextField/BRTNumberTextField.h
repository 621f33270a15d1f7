// The number text field. For now it is only the home of its strings table,
// which also serves the number formatters: the unit signs a number may
// carry (percent, degree, per inch), looked up by the keys below.
#pragma once

#include <QString>

class BRTNumberTextField
{
public:
    static QString tableName() { return QStringLiteral("BRTNumberTextField"); }

    static inline const QString PercentCharKey = QStringLiteral("BRTNumberTextFieldPercentChar");
    static inline const QString DegreeCharKey = QStringLiteral("BRTNumberTextFieldDegreeChar");
    static inline const QString PDICharKey = QStringLiteral("BRTNumberTextFieldPDIChar");
};
