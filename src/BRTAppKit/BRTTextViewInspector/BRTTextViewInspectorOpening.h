// Opening addresses from inspector fields, safely. Addresses come from
// model data (an opened file), so only web pages open in the browser and a
// mail address must be one plain recipient; anything else is refused with
// a beep. The desktop opener and the beep are replaceable functions, so
// that tests see what would be opened.
#pragma once

#include <QUrl>

#include <functional>
#include <optional>

namespace BRTTextViewInspectorOpening {

using UrlOpener = std::function<bool(const QUrl &)>;
using Beeper = std::function<void()>;

// Replace the opener (QDesktopServices::openUrl) or the beep
// (QApplication::beep); an empty function restores the desktop's own.
void setUrlOpener(UrlOpener opener);
void setBeeper(Beeper beeper);
bool openUrl(const QUrl &url);
void beep();

// The web address for a typed text: "http://" is put in front of a text
// without "://"; nothing unless the result is a strict http or https URL
// with a host.
std::optional<QUrl> webUrlForText(const QString &text);
// "mailto:" with the address percent-encoded; nothing unless the text is one
// plain recipient, local@domain: one "@", each side runs of letters, digits
// and the address characters that mean nothing more in a mailto URL, joined
// by single full stops (no ",", ";", spaces, quotes, angle brackets, "%",
// "?", "&" or "#", which would add recipients, a body or attachments).
std::optional<QUrl> mailUrlForAddress(const QString &address);
// The address a link found in text may open, by the same rules: an http or
// https address that webUrlForText() takes, an ftp or gopher address with a
// host (the link detection makes those of words beginning "ftp." or
// "gopher."), or a mailto address of one plain recipient with no headers or
// fragment after it; nothing for any other link (file, a share, a script, a
// program's own scheme ...): those may run or open anything on this machine.
std::optional<QUrl> urlForLink(const QUrl &link);

} // namespace BRTTextViewInspectorOpening
