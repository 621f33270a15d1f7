// The application's information dictionary: read-only keys compiled in
// (name, executable, versions, feedback subject prefix and page) and the two
// report endpoints, which are settings: read from the user defaults, with
// the shipped values registered as fallbacks.
#pragma once

#include <QString>
#include <QVariant>

namespace tabwright {

namespace InfoDictionary {

inline const QString BundleName = QStringLiteral("CFBundleName");
inline const QString BundleExecutable = QStringLiteral("CFBundleExecutable");
inline const QString BundleShortVersionString = QStringLiteral("CFBundleShortVersionString");
inline const QString BundleVersion = QStringLiteral("CFBundleVersion");
inline const QString FeedbackSubjectPrefix = QStringLiteral("BRTFeedbackSubjectPrefix");
inline const QString FeedbackURL = QStringLiteral("BRTFeedbackURL");
inline const QString CrashReporterCGIURL = QStringLiteral("BRTCrashReporterCGIURL");
inline const QString FeedbackProviderCGIURL = QStringLiteral("BRTFeedbackProviderCGIURL");

// The value of `key`; invalid when the dictionary has no such key.
QVariant objectForInfoDictionaryKey(const QString &key);
// The same as text; empty when missing.
QString stringForKey(const QString &key);

// The file name of the running executable ("tabwright"); works before the
// application object exists.
QString executableName();

} // namespace InfoDictionary

} // namespace tabwright
