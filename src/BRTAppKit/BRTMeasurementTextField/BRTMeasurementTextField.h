// The plain measurement text field. It is also the home of two strings
// tables: its own, with the text between a number and its unit suffix, and
// the library's table for its string helpers, with the word that marks a
// copy in a unique name ("Name copy").
#pragma once

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include <QLineEdit>
#include <QString>

class BRTMeasurementTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit BRTMeasurementTextField(QWidget *parent = nullptr) : QLineEdit(parent)
    {
        AnyLengthEditors::takeAnyLength(this);
    }

    static QString tableName() { return QStringLiteral("BRTMeasurementTextField"); }
    static inline const QString SeparatorCharKey = QStringLiteral("BRTMeasurementTextFieldSeparatorChar");

    static QString stringExtensionsTableName() { return QStringLiteral("BRTNSStringExtensions"); }

    static inline const QString CopyStringKey = QStringLiteral("ACopyString");
};
