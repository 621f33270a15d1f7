// A number field: digits without thousands separators, a fixed number of
// decimals (four by default) and a unit sign after them (percent by
// default: 0.5 shows "0.5000%"; the sign is literal, never a scale). Its
// strings table also serves the number formatters: the unit signs a number
// may carry (percent, degree, per inch), looked up by the keys below.
#pragma once

#include "tabwright/FoundationExtensions/Measurement/BRTNumberValueFormatter.h"

#include <QCborMap>
#include <QLineEdit>

#include <memory>
#include <optional>

class BRTNumberTextField : public QLineEdit
{
    Q_OBJECT
public:
    static QString tableName() { return QStringLiteral("BRTNumberTextField"); }

    static inline const QString PercentCharKey = QStringLiteral("BRTNumberTextFieldPercentChar");
    static inline const QString DegreeCharKey = QStringLiteral("BRTNumberTextFieldDegreeChar");
    static inline const QString PDICharKey = QStringLiteral("BRTNumberTextFieldPDIChar");

    explicit BRTNumberTextField(QWidget *parent = nullptr);
    // Read from a keyed archive: show type and digits come from it; the
    // field does not wrap.
    BRTNumberTextField(const QCborMap &coder, QWidget *parent = nullptr);
    ~BRTNumberTextField() override;

    void encodeWithCoder(QCborMap &coder) const;

    quint32 numberOfDigitsAfterPoint() const;
    void setNumberOfDigitsAfterPoint(quint32 digits);
    qint32 showNumberType() const;
    void setShowNumberType(qint32 showType);

    std::optional<double> maximum() const { return m_formatter->maximum(); }
    void setMaximum(std::optional<double> maximum) { m_formatter->setMaximum(maximum); }
    std::optional<double> minimum() const { return m_formatter->minimum(); }
    void setMinimum(std::optional<double> minimum) { m_formatter->setMinimum(minimum); }

    // The value; text that the format does not read (its sign included) or
    // that lies out of range is refused when editing ends, with a word at
    // the field that names the form or the bound: after Return the typed
    // text stays, selected, to be mended; when the focus leaves, the last
    // value comes back.
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    // Why the last text typed was refused; empty once one is taken.
    QString refusal() const { return m_refusal; }

    QString format() const { return m_formatter->format(); }
    bool wraps() const { return m_wraps; }
    static QString inspectorClassName() { return QStringLiteral("BRTNumberTextFieldInspector"); }

signals:
    void textRefused(const QString &reason);

private:
    void commitText();
    QString refusalOf(const QString &typed) const;

    std::unique_ptr<BRTNumberValueFormatter> m_formatter;
    double m_value = 0;
    QString m_refusal;
    bool m_wraps = true;
};
