// String services: unique names, entity conversion, special characters,
// key-equivalent and rating texts, weak e-mail and URL checks, percent
// encoding, ISBN conversion, name splitting, shortened display strings,
// drawing in a rectangle, type identifiers and time stamps. Stateless but
// for the cached special characters. Class methods are free functions
// without a receiver; instance methods take the receiver first.
#pragma once

#include "tabwright/platform/AttributedString.h"
#include "tabwright/platform/Foundation.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>

class QPainter;

namespace BRTNSStringExtension {

// A test of one Unicode code point: which characters a removal takes out.
using CharacterSet = std::function<bool(char32_t)>;

// Modifier bits of a key equivalent, as the platform numbers them.
inline constexpr quint64 CommandKeyMask = 0x100000;
inline constexpr quint64 AlternateKeyMask = 0x80000;
inline constexpr quint64 ControlKeyMask = 0x40000;
inline constexpr quint64 ShiftKeyMask = 0x20000;

// Character search options (those of replaceOccurrences...).
inline constexpr quint32 CaseInsensitiveSearch = 1;
inline constexpr quint32 LiteralSearch = 2;
inline constexpr quint32 BackwardsSearch = 4;
inline constexpr quint32 AnchoredSearch = 8;
// The target is a regular expression and the replacement a template in
// which "$n" stands for capture n and a backslash takes the next character
// as it is.
inline constexpr quint32 RegularExpressionSearch = 1024;

// --- class methods ---

// The text of `data` in `encoding`; a null string when it does not decode.
QString stringWithDataEncoding(const QByteArray &data, tabwright::StringEncoding encoding);
QString stringByConvertCharactersToHTML(const QString &string);
QString stringByConvertCharactersToXML(const QString &string);
QString stringByConvertXMLToChars(const QString &string);
// Empty for a count of 0 or less.
QString stringWithStringRepeatTimes(const QString &string, qint64 times);
// The strings joined, up to the first null string (which ends the list).
QString stringWithStrings(std::initializer_list<QString> strings);

// `string`, or the first of "base 1", "base 2", ... (counting on from a
// number that ends `string`) that `names` does not hold.
QString uniqueStringWithStringForStringArray(const QString &string, const QStringList &names);
// The same after adding the localized word for a copy ("Table copy 2").
QString uniqueCopyStringWithStringForStringArray(const QString &string, const QStringList &names);
// The same for a file name, comparing names without their extensions.
QString uniqueFilenameWithStringForFilenameArray(const QString &filename, const QStringList &filenames);

// A new identifier, 36 upper-case characters in groups 8-4-4-4-12.
QString UUID();
// The file's type identifier ("public.comma-separated-values-text", else a
// MIME type name); null when the file does not exist or has no type.
QString universalTypeForFile(const QString &path);
// "⌘⇧S" for ("S", command | shift): the modifier symbols in the order
// command, option, control, shift, then the key.
QString stringForKeyEquivalentAndModifierMask(const QString &keyEquivalent, quint64 modifierMask);
// Local time as "yyyyMMddHHmmss±hhmmzzz" (zzz: milliseconds).
QString timeStampForFileOperation();
// "-" for 0, else up to five stars.
QString stringForRating(quint64 rating);
// Deliberately weak checks: the first "@" and the first "." are inside the
// text (neither first nor last).
bool validateEMailAddress(const QString &address);
bool validateURL(const QString &url);
// The text when it holds "://", else "http://" + text.
QString completedURLStringForString(const QString &string);
// Percent escapes decoded, then what a URL cannot hold escaped (UTF-8).
QString convertToURLConformString(const QString &string);

QString horizontalEllipsisString();
QString leftPointingDoubleAngleQuotationMarkString();
QString rightPointingDoubleAngleQuotationMarkString();
QString emdashString();
QString endashString();
QString commandKeyIndicatorString();
QString alternateKeyIndicatorString();
QString shiftKeyIndicatorString();

// The code point as text (a surrogate pair above U+FFFF); U+FFFD for a
// value beyond U+10FFFF, which no pair can carry: the pair's masks would
// wrap it onto another, valid character.
QString stringWithCharacter(quint64 character);

// --- instance methods ---

QString stringByConvertXMLToChars(const QString &self, const QString &string); // converts the argument
// "/", ":" and "\" become "-".
QString stringByReplacNotFilenameConformCharacters(const QString &self);
// The text without the characters of `set`. Case insensitive: a character
// whose other case is in the set goes too; anchored: only the run of such
// characters at the start goes. The search always runs forwards (the
// backwards option is cleared), so anchored never looks at the end.
QString stringByRemovingCharactersInSetOptions(const QString &self, const CharacterSet &set, quint32 options);
QString stringByRemovingCharactersInSet(const QString &self, const CharacterSet &set);
QString stringByRemovingCharacter(const QString &self, QChar character);
QString stringByAppendingEllipsis(const QString &self);
// Every occurrence of `target` within `range` replaced, searched from the
// start of the range or, backwards, from its end (overlapping occurrences
// pair up from that side: "aaa" with "aa" gives "Xa" forwards and "aX"
// backwards). Without the literal option canonically equivalent texts match
// ("é" as one character or as "e" and an accent) and a match never splits
// an accent from its letter; literal compares the UTF-16 units. Anchored:
// only the run of occurrences at the start (backwards: at the end). Case
// insensitive folds both sides. Regular expression: every match, or
// anchored one match at the start; an invalid pattern replaces nothing. A
// range beyond the text is a programmer error.
QString stringByReplaceOccurrencesOfStringWithStringOptionsRange(const QString &self, const QString &target,
                                                                 const QString &replacement, quint32 options,
                                                                 tabwright::TextRange range);

// The first line of the text drawn into `rectangle` with these attributes,
// cut with "…" when it does not fit. Alignment 1 right, 2 centre, else left.
void drawWithFontAttributesAlignmentVerticallyCenterInRectangle(const QString &self, QPainter &painter,
                                                                const tabwright::TextAttributes &attributes, quint64 alignment,
                                                                bool verticallyCenter, const QRectF &rectangle);
// The same with a font and a colour (each left out when not given).
void drawWithFontColorAlignmentVerticallyCenterInRectangle(const QString &self, QPainter &painter,
                                                           const std::optional<QFont> &font, const QColor &color,
                                                           quint64 alignment, bool verticallyCenter,
                                                           const QRectF &rectangle);
void drawWithFontAttributesAlignmentRectangle(const QString &self, QPainter &painter, const tabwright::TextAttributes &attributes,
                                              quint64 alignment, const QRectF &rectangle);
void drawWithFontColorAlignmentRectangle(const QString &self, QPainter &painter, const std::optional<QFont> &font,
                                         const QColor &color, quint64 alignment, const QRectF &rectangle);

// At most `maxCharacters` around `range`, with "…" where text is cut off
// and line breaks shown as spaces.
QString displayStringForRangeWithMaxCharacters(const QString &self, tabwright::TextRange range, qint64 maxCharacters);
// The other form of an ISBN, its check digit computed anew; "" when the
// text is too short to be one.
QString convertISBN10ToISBN13(const QString &self);
QString convertISBN13ToISBN10(const QString &self);
// (first name, last name) of "Last, First", "First von Last", "First Last".
QStringList firstAndLastNameOfNameString(const QString &self);
// The reserved characters of RFC 3986 and "%" percent-escaped; nothing else.
QString percentEncodedRfc3986String(const QString &self);
QString decodeAllPercentEscapes(const QString &self);
bool UTIConformsTo(const QString &self, const QString &type);
bool UTIConformsToUTIOf(const QString &self, const QStringList &types);

} // namespace BRTNSStringExtension
