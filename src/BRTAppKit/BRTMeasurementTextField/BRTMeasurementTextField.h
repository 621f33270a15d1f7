// The measurement text field. For now it is only the home of the library's
// strings table for its string helpers: the word that marks a copy in a
// unique name ("Name copy"), looked up by the key below.
#pragma once

#include <QString>

class BRTMeasurementTextField
{
public:
    static QString stringExtensionsTableName() { return QStringLiteral("BRTNSStringExtensions"); }

    static inline const QString CopyStringKey = QStringLiteral("ACopyString");
};
