// A pop-up of all countries the current locale can name, sorted by name;
// the value is an ISO country code (matched upper-cased).
#pragma once

#include "tabwright/FoundationExtensions/Locales/BRTLocale.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorLocaleField.h"

class BRTTextViewInspectorCountryField : public BRTTextViewInspectorLocaleField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorCountryField(QObject *parent = nullptr);

    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;
    QList<BRTCountryLocale> countryLocales() const { return m_countryLocales; }
    void setCountryLocales(const QList<BRTCountryLocale> &locales);

protected:
    QString matchingCode(const QString &code) const override { return code.toUpper(); }
    QString fallbackCode() const override;

private:
    QList<BRTCountryLocale> m_countryLocales;
};
