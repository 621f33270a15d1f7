#include "BRTTextViewInspectorOpening.h"

#include "BRTNSStringExtension.h"

#include <QApplication>
#include <QDesktopServices>

namespace BRTTextViewInspectorOpening {
namespace {

UrlOpener &urlOpener()
{
    static UrlOpener opener;
    return opener;
}

Beeper &beeper()
{
    static Beeper beeper;
    return beeper;
}

} // namespace

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void setBeeper(Beeper beeper)
{
    BRTTextViewInspectorOpening::beeper() = std::move(beeper);
}

bool openUrl(const QUrl &url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void beep()
{
    if (beeper())
        beeper()();
    else
        QApplication::beep();
}

std::optional<QUrl> webUrlForText(const QString &text)
{
    const QUrl url(BRTNSStringExtension::completedURLStringForString(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    return url;
}

std::optional<QUrl> mailUrlForAddress(const QString &address)
{
    for (const QChar character : address) {
        if (character == u'?' || character == u'&' || character == u'#' || character.category() == QChar::Other_Control)
            return std::nullopt;
    }
    // Strict parsing refuses what a mail program would misread, such as a
    // leading space.
    const QUrl strict(QStringLiteral("mailto:") + address, QUrl::StrictMode);
    if (!strict.isValid())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

} // namespace BRTTextViewInspectorOpening
