/*
 * Wraps one literal or ICU regular-expression search: the constructor compiles the expression once
 * and records a compile error, while matches() and replaced() reuse the one matcher by pointing it
 * at each field through an aliasing string. noteStatus() sorts every failed ICU status into a
 * Failure, and failureMessage() words the stored Failure for the user. Nothing here sets the
 * failure back to None once one has been noted.
 */
#include "tabwright/application/Commands/FindReplace/FindPattern.h"

#include "tabwright/platform/StringsTable.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

using namespace tabwright;

namespace {

icu::UnicodeString unicodeAlias(QStringView text)
{
    // Read-only alias with no copy, so the text must outlive the returned string for as long as
    // ICU reads it.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString &text)
{
    // The QString constructor copies the UTF-16 buffer, so the result does not depend on `text`
    // staying alive.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// "U_REGEX_MISSING_CLOSE_PAREN" reads as "missing close paren".
QString readableErrorName(UErrorCode status)
{
    QString name = QString::fromLatin1(u_errorName(status));
    // "U_REGEX_" goes first; removing "U_" first would leave "REGEX_" in front of regex error
    // names.
    name.remove(QStringLiteral("U_REGEX_")).remove(QStringLiteral("U_"));
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
}

} // namespace

FindPattern::FindPattern(const QString &searchText, bool useRegex, bool ignoreCase, int timeLimit)
    : m_searchText(searchText),
      m_useRegex(useRegex),
      m_caseSensitivity(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive),
      m_literal(searchText, m_caseSensitivity),
      m_input(std::make_unique<icu::UnicodeString>())
{
    // Literal and empty searches build no ICU objects, so m_matcher stays null and
    // setMatcherInput() refuses every field.
    if (!useRegex || searchText.isEmpty())
        return;
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    m_pattern.reset(icu::RegexPattern::compile(unicodeAlias(m_searchText), ignoreCase ? UREGEX_CASE_INSENSITIVE : 0,
                                               parseError, status));
    // `status` is passed along the steps, so each step runs only if all earlier ones succeeded.
    if (U_SUCCESS(status))
        m_matcher.reset(m_pattern->matcher(status));
    if (U_SUCCESS(status))
        m_matcher->setTimeLimit(timeLimit, status);
    // A failure in any step drops both objects, so isValid() is false and the matcher is never
    // used.
    if (U_FAILURE(status)) {
        m_pattern.reset();
        m_matcher.reset();
        m_failure = Failure::InvalidPattern;
        m_errorName = readableErrorName(status);
        m_errorOffset = parseError.offset;
    }
}

FindPattern::~FindPattern() = default;

QString FindPattern::failureMessage() const
{
    switch (m_failure) {
    case Failure::None:
        return {};
    case Failure::InvalidPattern:
        // The offset is 0-based and shown 1-based: offset 4 reads as position 5.
        return m_errorOffset >= 0
                   ? localizedString(QStringLiteral("LSFindRegexInvalidAt")).arg(m_errorName).arg(m_errorOffset + 1)
                   : localizedString(QStringLiteral("LSFindRegexInvalid")).arg(m_errorName);
    case Failure::TimeLimit:
        return localizedString(QStringLiteral("LSFindRegexTimeLimit"));
    case Failure::MatchError:
        return localizedString(QStringLiteral("LSFindRegexMatchError")).arg(m_errorName);
    case Failure::InvalidTemplate:
        return localizedString(QStringLiteral("LSFindReplaceTemplateInvalid")).arg(m_errorName);
    }
    return {};
}

void FindPattern::noteStatus(int code)
{
    const auto status = UErrorCode(code);
    // Success and warning statuses leave any earlier failure in place.
    if (U_SUCCESS(status))
        return;
    m_errorName = readableErrorName(status);
    if (status == U_REGEX_TIME_OUT)
        m_failure = Failure::TimeLimit;
    else if (status == U_INDEX_OUTOFBOUNDS_ERROR || status == U_REGEX_INVALID_CAPTURE_GROUP_NAME
             || status == U_ILLEGAL_ARGUMENT_ERROR)
        m_failure = Failure::InvalidTemplate;
    else
        m_failure = Failure::MatchError;
}

bool FindPattern::setMatcherInput(QStringView field)
{
    if (!m_matcher || field.isEmpty())
        return false;
    // A read-only alias: matching a field copies nothing.
    m_input->setTo(false, reinterpret_cast<const UChar *>(field.utf16()), int32_t(field.size()));
    // The reset makes find() start at the field's first character, not after the previous field's
    // match.
    m_matcher->reset(*m_input);
    return true;
}

bool FindPattern::matches(QStringView field)
{
    if (m_searchText.isEmpty() || field.isEmpty())
        return false;
    if (!m_useRegex)
        return m_literal.indexIn(field) >= 0;
    if (!setMatcherInput(field))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // Only the first match is looked for; it counts only when ICU also reports success.
    const bool found = m_matcher->find(status);
    noteStatus(status);
    return found && U_SUCCESS(status);
}

std::optional<QString> FindPattern::replaced(QStringView field, const QString &replacement)
{
    if (m_searchText.isEmpty())
        return std::nullopt;
    // The literal path always returns a value, even for an empty field or a field with no match,
    // whereas the regex path returns nothing for an empty field.
    if (!m_useRegex)
        return field.toString().replace(m_searchText, replacement, m_caseSensitivity);
    if (!setMatcherInput(field))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // replaceAll expands "$n" and escapes in the template for every match, searching from the
    // start of the field.
    const icu::UnicodeString result = m_matcher->replaceAll(unicodeAlias(replacement), status);
    noteStatus(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUnicode(result);
}
