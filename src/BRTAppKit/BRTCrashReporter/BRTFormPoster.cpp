/*
 * Checks that an address can take a form, then posts the form to it synchronously and returns the
 * HTTP status and network error. postSync builds one request from the form's content type and the
 * caller's user agent, with redirects off. It sends that request through a QNetworkAccessManager
 * that lives only for the call. The wait runs in a local event loop that ignores user input, while
 * a BusyCursor is up. Loopback hosts bypass any proxy, and the Result counts as succeeded only for
 * a 2xx status, whatever its error code says.
 */
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTFormPoster.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

#include <memory>

namespace BRTFormPoster {

namespace {

bool isLoopback(const QUrl &url)
{
    const QHostAddress address(url.host());
    return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

// A busy cursor for as long as the post runs.
class BusyCursor
{
public:
    // Only a QGuiApplication has a cursor to override; under a plain QCoreApplication nothing is
    // set, and m_shown keeps the destructor from restoring an override that was never pushed.
    BusyCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_shown;
};

} // namespace

bool isPostableAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

Result postSync(const QUrl &url, const BRTMultipartForm::Form &form, const QByteArray &userAgent, int timeoutMilliseconds)
{
    Result result;
    if (!isPostableAddress(url)) {
        // With gotResponse false and httpStatus 0 this result marks the refusal, and succeeded()
        // is false because 0 is outside 200 to 299.
        result.error = QNetworkReply::ProtocolUnknownError;
        qWarning("The report was not sent: no valid address is set for it.");
        return result;
    }
    QNetworkAccessManager manager;
    // A proxy never stands between us and our own machine.
    if (isLoopback(url))
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    // A transfer that stalls this long is aborted, which also ends the wait below; the default is
    // 30000 ms.
    request.setTransferTimeout(timeoutMilliseconds);
    // Redirects are not followed, so a 3xx comes back as the status and counts as not sent.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    BusyCursor busy;
    // The reply is owned here; because it is declared after manager, it is deleted before the
    // manager.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, form.body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop is only entered
    // while it is still running.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status attribute exists only once HTTP headers arrived; a connection or TLS failure
    // leaves it invalid, and toInt() then gives 0.
    result.gotResponse = status.isValid();
    result.httpStatus = status.toInt();
    result.error = reply->error();
    if (!result.succeeded())
        // Not the error text: it may name the address with its user info.
        qWarning("The report was not sent: network error %d, HTTP status %d.", int(result.error), result.httpStatus);
    return result;
}

} // namespace BRTFormPoster
