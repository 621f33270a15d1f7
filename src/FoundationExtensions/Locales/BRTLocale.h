// Locale entries for pick lists of languages and countries: an identifier
// (a locale identifier, or an ISO country code) shown by its name in the
// current locale. The lists come from ICU, are built once per process and
// handed out as copies. An entry equals its identifier string and an entry
// of the very same class with that identifier, never one of the other class.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

class BRTLocaleEntry
{
public:
    QString localeIdentifier() const { return m_localeIdentifier; }
    QByteArray UTF8String() const { return m_localeIdentifier.toUtf8(); }
    QString description() const { return displayName(); }
    virtual QString displayName() const = 0;
    // Read by key, as pick lists bind to them: "localeIdentifier" and
    // "displayName"; any other key raises "KVO/Undefined Key".
    QVariant valueForKey(QStringView key) const;

    bool isEqual(const QString &identifier) const { return identifier == m_localeIdentifier; }
    bool isEqual(const BRTLocaleEntry &other) const;
    // A localized, case-insensitive comparison of the display names: <0, 0, >0.
    int caseInsensitiveDisplayNameCompare(const BRTLocaleEntry &other) const;

protected:
    explicit BRTLocaleEntry(const QString &identifier) : m_localeIdentifier(identifier) {}
    virtual QStringView className() const = 0;
    virtual ~BRTLocaleEntry() = default;
    BRTLocaleEntry(const BRTLocaleEntry &) = default;
    BRTLocaleEntry &operator=(const BRTLocaleEntry &) = default;

    QString m_localeIdentifier;
};

class BRTLanguageLocale : public BRTLocaleEntry
{
public:
    explicit BRTLanguageLocale(const QString &localeIdentifier = {}) : BRTLocaleEntry(localeIdentifier) {}
    void setLocaleIdentifier(const QString &identifier) { m_localeIdentifier = identifier; }
    QString displayName() const override;

    static QList<BRTLanguageLocale> supportedLanguageLocales();
    static QList<BRTLanguageLocale> supportedLanguageLocalesSortedByDisplayName();

protected:
    QStringView className() const override { return u"BRTLanguageLocale"; }
};

class BRTCountryLocale : public BRTLocaleEntry
{
public:
    explicit BRTCountryLocale(const QString &countryCode = {}) : BRTLocaleEntry(countryCode) {}
    void setLocalIdentifier(const QString &countryCode) { m_localeIdentifier = countryCode; }
    QString displayName() const override;

    static QList<BRTCountryLocale> supportedCountryLocales();
    static QList<BRTCountryLocale> supportedCountryLocalesSortedByDisplayName();

protected:
    QStringView className() const override { return u"BRTCountryLocale"; }
};
