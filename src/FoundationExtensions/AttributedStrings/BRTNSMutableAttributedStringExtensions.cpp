/*
 * Adds editing helpers to mutable attributed text: appending text, rewriting runs or matches
 * through a caller's callback, and marking address-like words as underlined links. The rewrite
 * loop walks forward through the text and asks the callback for a replacement at each run or
 * match. All replacements share one beginEditing/endEditing pair, opened at the first change. Link
 * detection reads the string once and only adds attributes, so the word offsets it found stay
 * valid while it edits.
 */
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSMutableAttributedStringExtensions.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QUrl>

using namespace tabwright;

namespace BRTNSMutableAttributedStringExtensions {

namespace {

const QString CannotMutate = QStringLiteral("BRTNSMutableAttributedStringExtensions:cannot not mutate ranges");

// Gives the overlap of two ranges, or a zero-length range at the later start when they are
// disjoint: {2,5} and {4,10} give {4,3}, and {0,2} and {5,1} give {5,0}.
TextRange intersection(TextRange a, TextRange b)
{
    const qint64 start = std::max(a.location, b.location);
    const qint64 end = std::min(a.end(), b.end());
    return {start, std::max<qint64>(0, end - start)};
}

// The address a word stands for; empty when it is none.
QString addressOfWord(const QString &word)
{
    // The "://" test runs first, so a word holding it anywhere is returned whole, even one that
    // also starts with a known host prefix; only the prefix forms get a scheme put in front.
    if (word.contains(QLatin1String("://")))
        return word;
    static const std::pair<QLatin1String, QLatin1String> hostPrefixes[] = {
        {QLatin1String("www."), QLatin1String("http://")},
        {QLatin1String("ftp."), QLatin1String("ftp://")},
        {QLatin1String("gopher."), QLatin1String("gopher://")}};
    for (const auto &[prefix, scheme] : hostPrefixes)
        if (word.startsWith(prefix))
            return scheme + word;
    if (word.startsWith(QLatin1String("mailto:")))
        return word;
    return QString();
}

} // namespace

void appendStringAttributes(MutableAttributedText &self, const QString &text, const TextAttributes &attributes)
{
    self.appendAttributedString(AttributedString(text, attributes));
}

void appendString(MutableAttributedText &self, const QString &text)
{
    const TextAttributes attributes = self.length() > 0 ? self.attributesAtIndex(self.length() - 1) : TextAttributes();
    appendStringAttributes(self, text, attributes);
}

bool mutateRangesInRangeMatchingStringContext(MutableAttributedText &self, const MutationCallback &callback,
                                              TextRange range, const QString &match, void *context)
{
    if (range.length <= 0)
        return false;
    if (range.location < 0 || range.end() > self.length())
        ProgrammerError::raise(InternalInconsistencyException, CannotMutate);
    // A null match rewrites every attribute run. A non-null but empty match skips indexOf, so the
    // walk stops on its first pass and the callback is never called.
    const bool matching = !match.isNull();
    QString text = matching ? self.string() : QString();
    qint64 end = range.end();
    qint64 position = range.location;
    bool editing = false;
    bool began = false;
    do {
        TextRange found;
        if (matching) {
            const qint64 at = match.isEmpty() ? -1 : text.indexOf(match, position);
            if (at < 0 || at + match.size() > end)
                break;
            found = {at, match.size()};
            position = at;
        }
        TextRange effective;
        const TextAttributes attributes = self.attributesAtIndex(position, &effective);
        effective = intersection(effective, {position, end - position});
        if (matching) {
            effective = intersection(effective, found);
            if (effective.length == 0)
                ProgrammerError::raise(InternalInconsistencyException, CannotMutate);
        } else {
            found = effective;
        }
        const std::optional<AttributedString> replacement = callback(self, attributes, found, effective, &editing, context);
        if (replacement) {
            // Editing is opened only at the first replacement, so a pass that changes nothing
            // never begins an edit; the flag the callback sees also turns true here.
            if (!began) {
                editing = began = true;
                self.beginEditing();
            }
            self.replaceCharactersInRange(found, *replacement);
            // The end moves by the change in length so it still marks the same text: a 1-character
            // match replaced by 2 characters turns an end of 5 into 6. The search resumes after
            // the inserted text, so a replacement holding the match is not matched again.
            end += replacement->length() - found.length;
            position = found.location + replacement->length();
            // The cached string must follow the edit, or later indexOf offsets would point into
            // the old text.
            if (matching)
                text = self.string();
        } else {
            position = found.end();
        }
    } while (position < end);
    if (began)
        self.endEditing();
    return editing;
}

bool mutateRangesMatchingStringContext(MutableAttributedText &self, const MutationCallback &callback,
                                       const QString &match, void *context)
{
    return mutateRangesInRangeMatchingStringContext(self, callback, {0, self.length()}, match, context);
}

void detectURLs(MutableAttributedText &self, const QColor &color)
{
    // Words are split on white space only, so punctuation attached to a word stays in it and can
    // make the strict parse below fail.
    const QString text = self.string();
    self.beginEditing();
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        if (i == start)
            break;
        const QString address = addressOfWord(text.mid(start, i - start));
        if (address.isEmpty())
            continue;
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        TextAttributes link{{TextAttribute::Link, url}, {TextAttribute::UnderlineStyle, 1}};
        if (color.isValid())
            link.insert(TextAttribute::ForegroundColor, color);
        self.addAttributes(link, {start, i - start});
    }
    self.endEditing();
}

} // namespace BRTNSMutableAttributedStringExtensions
