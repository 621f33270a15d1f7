// Posts a multipart form and waits for the answer. The wait runs a local
// event loop that takes no user input, under a busy cursor, for at most the
// transfer timeout; TLS errors end the post (they are never ignored).
// Only an HTTP 2xx answer counts as sent. Nothing of the form, the address
// or the answer is ever logged.
#pragma once

#include "tabwright/BRTAppKit/BRTCrashReporter/BRTMultipartForm.h"

#include <QNetworkReply>
#include <QUrl>

namespace BRTFormPoster {

// Qt's own default transfer time-out for a network request.
inline constexpr int DefaultTimeoutMilliseconds = 30000;

struct Result
{
    bool gotResponse = false; // an HTTP answer arrived, of any status
    int httpStatus = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    bool succeeded() const { return httpStatus >= 200 && httpStatus < 300; }
};

// An http or https address with a host: one a form can be posted to.
bool isPostableAddress(const QUrl &url);

// An address that is not postable fails at once, without a connection.
Result postSync(const QUrl &url, const BRTMultipartForm::Form &form, const QByteArray &userAgent,
                int timeoutMilliseconds = DefaultTimeoutMilliseconds);

} // namespace BRTFormPoster
