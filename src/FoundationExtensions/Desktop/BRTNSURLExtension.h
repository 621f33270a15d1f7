// Whether an HTTP address answers, and whether a host can be reached from
// the local network configuration (no traffic to the host).
#pragma once

#include <QString>
#include <QUrl>

namespace BRTNSURLExtension {
// Qt's own default transfer time-out for a network request.
inline constexpr int DefaultTimeoutMilliseconds = 30000;
// Sends HEAD without following redirects and waits for the answer (so never
// on the interface thread): YES for status 200 or 405; NO for any other
// status, a network error or no answer within the time-out.
bool httpIsValid(const QUrl &self, int timeoutMilliseconds = DefaultTimeoutMilliseconds);
} // namespace BRTNSURLExtension

class BRTNetwork
{
public:
    // NO for an empty or malformed host name; otherwise whether the network
    // is online (the system's network information, or else whether a
    // non-loopback interface is up with an address).
    static bool checkIfSiteReachable(const QString &hostName);
    static bool isValidHostName(const QString &hostName);
};
