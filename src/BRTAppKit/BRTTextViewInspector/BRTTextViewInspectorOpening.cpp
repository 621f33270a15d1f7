#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"

#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"

#include <QApplication>
#include <QDesktopServices>

#include <algorithm>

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

// Besides letters and digits, the atom characters of a mail address less
// those a mailto URL gives a meaning of its own ("?", "&", "#", "%").
bool isLocalPartCharacter(QChar character)
{
    return character.isLetterOrNumber() || QStringView(u"!$'*+-/=^_`{|}~").contains(character);
}

bool isDomainCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == u'-';
}

// Runs of allowed characters joined by single full stops.
bool isDotAtom(QStringView text, bool (*allowed)(QChar))
{
    if (text.isEmpty())
        return false;
    for (const QStringView part : text.split(u'.')) {
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), allowed))
            return false;
    }
    return true;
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
    // local@domain and nothing else: a list separator, a display name or
    // comment, quoting, a percent escape (which the mail program decodes into
    // any of these) or a character a mailto URL reads as headers would let the
    // text name more recipients than it shows, or other fields of the mail.
    const qsizetype at = address.indexOf(u'@');
    if (at < 0 || address.indexOf(u'@', at + 1) >= 0)
        return std::nullopt;
    const QStringView text(address);
    if (!isDotAtom(text.first(at), isLocalPartCharacter) || !isDotAtom(text.sliced(at + 1), isDomainCharacter))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

std::optional<QUrl> urlForLink(const QUrl &link)
{
    if (!link.isValid())
        return std::nullopt;
    const QString scheme = link.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return webUrlForText(link.toString(QUrl::FullyEncoded));
    // The other servers the link detection makes addresses of from a bare
    // word ("ftp.", "gopher."): the desktop's handler for them only fetches.
    if (scheme == u"ftp" || scheme == u"gopher") {
        const QUrl server(link.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        if (server.isValid() && !server.host().isEmpty())
            return server;
        return std::nullopt;
    }
    // The path decoded, so that an escaped separator counts as the separator
    // the mail program will read.
    if (scheme == u"mailto" && !link.hasQuery() && !link.hasFragment())
        return mailUrlForAddress(link.path(QUrl::FullyDecoded));
    return std::nullopt;
}

} // namespace BRTTextViewInspectorOpening
