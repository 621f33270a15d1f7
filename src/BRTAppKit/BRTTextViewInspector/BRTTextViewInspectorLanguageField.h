// A pop-up of all locales (languages and their regional variants) the
// current locale can name, sorted by name; the value is a locale
// identifier (matched as it stands, with "_" between its parts).
#pragma once

#include "tabwright/FoundationExtensions/Locales/BRTLocale.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorLocaleField.h"

class BRTTextViewInspectorLanguageField : public BRTTextViewInspectorLocaleField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorLanguageField(QObject *parent = nullptr);

    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;
    QList<BRTLanguageLocale> languageLocales() const { return m_languageLocales; }
    void setLanguageLocales(const QList<BRTLanguageLocale> &locales);

protected:
    QString fallbackCode() const override;

private:
    QList<BRTLanguageLocale> m_languageLocales;
};
