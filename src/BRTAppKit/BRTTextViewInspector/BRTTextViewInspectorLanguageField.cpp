/*
 * Fills a locale pop-up with language locales sorted by display name once the locale field is
 * initialised. It keeps the list it was given alongside the entries made from it.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorLanguageField.h"

#include <QLocale>

using namespace tabwright;

BRTTextViewInspectorLanguageField::BRTTextViewInspectorLanguageField(QObject *parent)
    : BRTTextViewInspectorLocaleField(parent)
{
}

void BRTTextViewInspectorLanguageField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                             const QString &placeholder,
                                                                             const LabelRef &label)
{
    BRTTextViewInspectorLocaleField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    setLanguageLocales(BRTLanguageLocale::supportedLanguageLocalesSortedByDisplayName());
}

void BRTTextViewInspectorLanguageField::setLanguageLocales(const QList<BRTLanguageLocale> &locales)
{
    // The list is stored as well as turned into entries, so languageLocales returns exactly what
    // was set.
    m_languageLocales = locales;
    setEntries(entriesOf(locales));
}

QString BRTTextViewInspectorLanguageField::fallbackCode() const
{
    // The code comes from the default QLocale's language, e.g. "en" when the default locale is
    // English.
    return QLocale::languageToCode(QLocale().language());
}
