/*
 * Gives language and country entries their display names in the current Qt default locale through
 * ICU, and lists and sorts the entries ICU offers. icuDisplayText fetches the names, retrying with
 * a larger buffer when ICU reports the full length. Sorting uses a per-thread ICU collator that is
 * reopened whenever the default locale changes. The two supported lists are built once, on the
 * first call, and cached for the life of the process.
 */
#include "tabwright/FoundationExtensions/Locales/BRTLocale.h"

#include "tabwright/platform/KeyValueCoding.h"

#include <QLocale>

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace {

QByteArray currentIcuLocale()
{
    // Qt names its C locale "C", which is mapped to ICU's POSIX English locale.
    const QString name = QLocale().name();
    return (name == QLatin1String("C") ? QStringLiteral("en_US_POSIX") : name).toLatin1();
}

using DisplayFunction = int32_t (*)(const char *, const char *, UChar *, int32_t, UErrorCode *);

// ICU answers the full length of a name that does not fit, so a long one is
// read again into room of that size rather than dropped.
QString icuDisplayText(DisplayFunction function, const QByteArray &identifier)
{
    const QByteArray locale = currentIcuLocale();
    QString text(256, Qt::Uninitialized);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = function(identifier.constData(), locale.constData(),
                                        reinterpret_cast<UChar *>(text.data()), int32_t(text.size()), &status);
        // A name of 300 units overflows the first 256, ICU reports 300, and the next pass reads it
        // whole; requiring a larger length keeps the loop from repeating.
        if (status == U_BUFFER_OVERFLOW_ERROR && length > text.size()) {
            text.resize(length);
            continue;
        }
        // Failures and empty names both give an empty string, which the supported lists use to
        // leave an entry out.
        if (U_FAILURE(status) || length <= 0)
            return {};
        text.truncate(length);
        return text;
    }
}

struct CollatorCloser
{
    void operator()(UCollator *collator) const { ucol_close(collator); }
};

// Case-insensitive (secondary strength) comparison in the current locale.
int compareCaseInsensitive(const QString &a, const QString &b)
{
    thread_local QByteArray localeName;
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator;
    // The collator is reopened whenever the default locale's name differs from the one it was
    // opened for.
    if (!collator || localeName != currentIcuLocale()) {
        localeName = currentIcuLocale();
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(ucol_open(localeName.constData(), &status));
        if (U_FAILURE(status))
            collator.reset();
        else
            ucol_setStrength(collator.get(), UCOL_SECONDARY);
    }
    if (!collator)
        return a.compare(b, Qt::CaseInsensitive);
    return int(ucol_strcoll(collator.get(), reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                            reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size())));
}

template<class Entry>
QList<Entry> sortedByDisplayName(QList<Entry> entries)
{
    // Names are looked up once, not per comparison.
    QList<std::pair<QString, Entry>> named;
    named.reserve(entries.size());
    for (const Entry &entry : entries)
        named.append({entry.displayName(), entry});
    // A stable sort keeps entries whose names compare equal in the order of the supported list.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto &a, const auto &b) { return compareCaseInsensitive(a.first, b.first) < 0; });
    QList<Entry> sorted;
    sorted.reserve(named.size());
    for (const auto &pair : named)
        sorted.append(pair.second);
    return sorted;
}

} // namespace

bool BRTLocaleEntry::isEqual(const BRTLocaleEntry &other) const
{
    // An entry of another dynamic type never equals this one, even when the identifier is the
    // same.
    return typeid(*this) == typeid(other) && other.m_localeIdentifier == m_localeIdentifier;
}

QVariant BRTLocaleEntry::valueForKey(QStringView key) const
{
    if (key == u"localeIdentifier")
        return m_localeIdentifier;
    if (key == u"displayName")
        return displayName();
    // Any other key is reported through raiseUndefinedKey with this entry's class name.
    KeyValueCoding::raiseUndefinedKey(className(), key);
}

int BRTLocaleEntry::caseInsensitiveDisplayNameCompare(const BRTLocaleEntry &other) const
{
    return compareCaseInsensitive(displayName(), other.displayName());
}

QString BRTLanguageLocale::displayName() const
{
    return icuDisplayText(uloc_getDisplayName, m_localeIdentifier.toLatin1());
}

QList<BRTLanguageLocale> BRTLanguageLocale::supportedLanguageLocales()
{
    // Built once, on the first call; the empty-name filter runs in whatever locale is current at
    // that moment.
    static const QList<BRTLanguageLocale> cached = [] {
        QList<BRTLanguageLocale> locales;
        const int32_t count = uloc_countAvailable();
        for (int32_t i = 0; i < count; ++i) {
            BRTLanguageLocale locale(QString::fromLatin1(uloc_getAvailable(i)));
            if (!locale.displayName().isEmpty())
                locales.append(locale);
        }
        return locales;
    }();
    return cached;
}

QList<BRTLanguageLocale> BRTLanguageLocale::supportedLanguageLocalesSortedByDisplayName()
{
    return sortedByDisplayName(supportedLanguageLocales());
}

QString BRTCountryLocale::displayName() const
{
    // The leading underscore makes the code the region of a locale ID with no language, for
    // example "_FR".
    return icuDisplayText(uloc_getDisplayCountry, "_" + m_localeIdentifier.toLatin1());
}

QList<BRTCountryLocale> BRTCountryLocale::supportedCountryLocales()
{
    static const QList<BRTCountryLocale> cached = [] {
        QList<BRTCountryLocale> countries;
        for (const char *const *code = uloc_getISOCountries(); *code; ++code) {
            BRTCountryLocale country(QString::fromLatin1(*code));
            // Names that are empty after trimming are left out as well.
            if (!country.displayName().trimmed().isEmpty())
                countries.append(country);
        }
        return countries;
    }();
    return cached;
}

QList<BRTCountryLocale> BRTCountryLocale::supportedCountryLocalesSortedByDisplayName()
{
    return sortedByDisplayName(supportedCountryLocales());
}
