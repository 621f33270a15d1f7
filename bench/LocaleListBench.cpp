// Times building the language and country pick lists (once per process) and
// sorting them by display name, and a formatter's value formatting once its
// pattern is set. Run by hand.
#include "tabwright/FoundationExtensions/Locales/BRTLocale.h"
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementNumberFormatter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

using namespace tabwright;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QElapsedTimer clock;
    clock.start();
    const qsizetype languages = BRTLanguageLocale::supportedLanguageLocales().size();
    const qint64 languageMs = clock.restart();
    const qsizetype countries = BRTCountryLocale::supportedCountryLocales().size();
    const qint64 countryMs = clock.restart();
    BRTLanguageLocale::supportedLanguageLocalesSortedByDisplayName();
    BRTCountryLocale::supportedCountryLocalesSortedByDisplayName();
    const qint64 sortMs = clock.restart();
    std::printf("languages: %lld in %lld ms; countries: %lld in %lld ms; both sorted: %lld ms\n",
                qint64(languages), languageMs, qint64(countries), countryMs, sortMs);

    BRTMeasurementNumberFormatter formatter;
    formatter.setShowType(BRTCentimeterUnit);
    qsizetype length = 0;
    clock.restart();
    for (int i = 0; i < 100000; ++i)
        length += formatter.stringForObjectValue(double(i)).size();
    std::printf("100000 measurements formatted: %lld ms (%lld characters)\n", qint64(clock.elapsed()),
                qint64(length));
    return 0;
}
