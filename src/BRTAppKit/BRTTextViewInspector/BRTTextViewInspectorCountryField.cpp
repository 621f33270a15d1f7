/*
 * A locale pop-up listing country locales sorted by display name; codes are matched upper-cased
 * and default to the current locale's territory.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCountryField.h"

#include <QLocale>

using namespace tabwright;

BRTTextViewInspectorCountryField::BRTTextViewInspectorCountryField(QObject *parent)
    : BRTTextViewInspectorLocaleField(parent)
{
}

void BRTTextViewInspectorCountryField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                            const QString &placeholder,
                                                                            const LabelRef &label)
{
    BRTTextViewInspectorLocaleField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    setCountryLocales(BRTCountryLocale::supportedCountryLocalesSortedByDisplayName());
}

void BRTTextViewInspectorCountryField::setCountryLocales(const QList<BRTCountryLocale> &locales)
{
    m_countryLocales = locales;
    // Rebuilding the entries here keeps the pop-up in step with the stored list.
    setEntries(entriesOf(locales));
}

QString BRTTextViewInspectorCountryField::fallbackCode() const
{
    // E.g. a default locale of de_DE gives "DE".
    return QLocale::territoryToCode(QLocale().territory());
}
