/*
 * Answers info-dictionary lookups from three sources. The executable's name is found at call time.
 * The two report endpoints are read through the standard user defaults, with the shipped values
 * registered as fallbacks on the first lookup. Every other key comes from a compiled-in table.
 */
#include "tabwright/platform/InfoDictionary.h"

#include "tabwright/platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace tabwright {

#ifndef TABWRIGHT_VERSION
// Builds that define no version get this one, and the build version follows the short version
// unless it is set on its own.
#define TABWRIGHT_VERSION "0"
#endif
#ifndef TABWRIGHT_BUILD_VERSION
#define TABWRIGHT_BUILD_VERSION TABWRIGHT_VERSION
#endif

namespace {

// The endpoints this build ships with; empty until the project runs a
// service. Users and tests set their own through the defaults.
const QVariantMap &shippedEndpoints()
{
    static const QVariantMap endpoints{{InfoDictionary::CrashReporterCGIURL, QString(QLatin1String(""))},
                                       {InfoDictionary::FeedbackProviderCGIURL, QString(QLatin1String(""))}};
    return endpoints;
}

const QHash<QString, QVariant> &compiledIn()
{
    static const QHash<QString, QVariant> keys{
        {InfoDictionary::BundleName, QStringLiteral("Tabwright")},
        {InfoDictionary::BundleShortVersionString, QStringLiteral(TABWRIGHT_VERSION)},
        {InfoDictionary::BundleVersion, QStringLiteral(TABWRIGHT_BUILD_VERSION)},
        {InfoDictionary::FeedbackSubjectPrefix, QStringLiteral("[Tabwright] ")},
        {InfoDictionary::FeedbackURL, QString(QLatin1String(""))},
    };
    return keys;
}

} // namespace

QString InfoDictionary::executableName()
{
    // Before a QCoreApplication exists, the name comes from the target of the /proc/self/exe link.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
}

QVariant InfoDictionary::objectForInfoDictionaryKey(const QString &key)
{
    if (key == BundleExecutable)
        return executableName();
    if (shippedEndpoints().contains(key)) {
        // A function-local static runs the registration only once, on the first endpoint lookup.
        static const bool registered = [] {
            UserDefaults::standardUserDefaults()->registerDefaults(shippedEndpoints());
            return true;
        }();
        Q_UNUSED(registered);
        return UserDefaults::standardUserDefaults()->objectForKey(key);
    }
    // Unknown keys fall through to QHash::value, which returns an invalid QVariant.
    return compiledIn().value(key);
}

QString InfoDictionary::stringForKey(const QString &key)
{
    return objectForInfoDictionaryKey(key).toString();
}

} // namespace tabwright
