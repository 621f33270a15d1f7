// A number formatter with an optional sign after the digits: none, percent,
// degree or per inch ("12.50%", "90°", "300 dpi"). The sign is literal
// text: 0.5 shows as "0.50%"; scaling fractions to percentages is the job of
// BRT0_1to0_100ValueTransformer.
#pragma once

#include "tabwright/platform/NumberFormatter.h"

#include <QVariant>

class BRTNumberValueFormatter : public tabwright::NumberFormatter
{
public:
    enum ShowType : qint32 { Plain = 0, Percent = 1, Degree = 2, PerInch = 3 };

    static inline const QString ShowTypeKey = QStringLiteral("showType");
    static inline const QString DigitsKey = QStringLiteral("numberOfDigitsAfterPoint");
    // The table of the number text field, which holds the signs.
    static inline const QString SignTableName = QStringLiteral("BRTNumberTextField");

    // Percent, two digits after the point.
    BRTNumberValueFormatter();

    qint32 showNumberType() const { return m_showType; }
    void setShowNumberType(qint32 showType);
    quint32 numberOfDigitsAfterPoint() const { return m_numberOfDigitsAfterPoint; }
    void setNumberOfDigitsAfterPoint(quint32 digits);

    void encodeWithCoder(QCborMap &coder) const override;
    void initWithCoder(const QCborMap &coder) override;

private:
    void setNewFormatString();

    qint32 m_showType = Percent;
    quint32 m_numberOfDigitsAfterPoint = 2;
};

// Fractions (0 to 1) to percentages (0 to 100) and back, in single precision.
class BRT0_1to0_100ValueTransformer
{
public:
    static QMetaType transformedValueClass() { return QMetaType::fromType<double>(); }
    static bool allowsReverseTransformation() { return true; }
    QVariant transformedValue(const QVariant &value) const;
    QVariant reverseTransformedValue(const QVariant &value) const;
};
