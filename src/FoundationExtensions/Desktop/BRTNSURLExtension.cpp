/*
 * Network probes built on Qt Network. httpIsValid blocks in a local event loop on a HEAD request.
 * checkIfSiteReachable first checks the name's form with isValidHostName, then asks the system's
 * network information, and falls back to the interface list.
 */
#include "tabwright/FoundationExtensions/Desktop/BRTNSURLExtension.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

bool BRTNSURLExtension::httpIsValid(const QUrl &self, int timeoutMilliseconds)
{
    // The prefix test admits both http and https, in any case.
    if (!self.isValid() || !self.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(self);
    // Redirects are not followed, so a 3xx answer is the status read below, and it counts as NO.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMilliseconds);
    QNetworkReply *reply = manager.head(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished has already emitted finished; without this test the loop
    // would wait for a signal that never comes.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    if (!status.isValid())
        return false;  // no response at all
    const int code = status.toInt();
    return code == 200 || code == 405;
}

bool BRTNetwork::isValidHostName(const QString &hostName)
{
    if (hostName.isEmpty())
        return false;
    // An IPv4 or IPv6 literal is accepted at once, without the label rules.
    if (!QHostAddress(hostName).isNull())
        return true;
    // toAce turns an internationalized name into its ASCII form and answers empty when it cannot.
    // 253 characters is the longest DNS name.
    const QByteArray ace = QUrl::toAce(hostName);
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    QString name = QString::fromLatin1(ace);
    // A trailing dot marks a fully qualified name; if it were not chopped, the last label would be
    // empty and fail the match.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    const QStringList labels = name.split(QLatin1Char('.'));
    return std::all_of(labels.begin(), labels.end(), [](const QString &l) { return label.match(l).hasMatch(); });
}

bool BRTNetwork::checkIfSiteReachable(const QString &hostName)
{
    if (!isValidHostName(hostName))
        return false;
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        QNetworkInformation *information = QNetworkInformation::instance();
        // An Unknown reachability falls through to the interface scan rather than counting as
        // offline.
        if (information->supports(QNetworkInformation::Feature::Reachability)
            && information->reachability() != QNetworkInformation::Reachability::Unknown)
            return information->reachability() == QNetworkInformation::Reachability::Online;
    }
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        if (!interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}
