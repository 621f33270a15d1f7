/*
 * Wraps an ICU RegexPattern and one reusable RegexMatcher for a colour rule. The constructor
 * compiles the pattern, makes the matcher and sets its time limit; on any failure it keeps
 * neither, so findIn() answers false. compileError() compiles again only to report why a pattern
 * fails. findIn() points the matcher at the cell text, searches once, detaches it, and counts
 * failed searches until the pattern is set aside.
 */
#include "tabwright/application/ColourRules/RuleRegex.h"

#include <unicode/regex.h>

#include <limits>

RuleRegex::RuleRegex(const QString &pattern, bool caseInsensitive)
    : m_pattern(pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // The UnicodeString copies the UTF-16 code units of the pattern; the length is in code units.
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(pattern.utf16()), int32_t(pattern.size()));
    m_compiled.reset(icu::RegexPattern::compile(source, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                                                parseError, status));
    // Each step runs only when the one before it succeeded, so a failed compile never reaches the
    // null pattern.
    if (U_SUCCESS(status))
        m_matcher.reset(m_compiled->matcher(status));
    if (U_SUCCESS(status))
        m_matcher->setTimeLimit(SearchTimeLimit, status);
    if (U_FAILURE(status)) {
        m_matcher.reset();
        m_compiled.reset();
        qWarning("Cell colour rule pattern \"%s\" is not a valid regular expression (%s at offset %d); "
                 "it matches nothing",
                 qPrintable(pattern), u_errorName(status), int(parseError.offset));
    }
}

RuleRegex::~RuleRegex() = default;

QString RuleRegex::compileError(const QString &pattern, bool caseInsensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(pattern.utf16()), int32_t(pattern.size()));
    const std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_SUCCESS(status))
        return {};
    return QStringLiteral("%1 (offset %2)").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
}

bool RuleRegex::findIn(QStringView text)
{
    // ICU takes int32_t lengths, so longer text is refused rather than truncated.
    if (!m_matcher || isSetAside() || text.size() > std::numeric_limits<int32_t>::max())
        return false;

    // Read-only alias of the cell's own characters: nothing is copied.
    const icu::UnicodeString input(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    m_matcher->reset(input);
    const bool found = m_matcher->find(status);
    // The matcher must not keep pointing at the alias once it is gone.
    static const icu::UnicodeString noText;
    m_matcher->reset(noText);
    if (U_SUCCESS(status))
        return found;

    // Out of time, or out of backtracking memory: no match for this cell.
    if (++m_timeOuts == TimeOutsBeforeSetAside)
        qWarning("Cell colour rule pattern \"%s\" took too long %d times; it matches nothing until it is edited",
                 qPrintable(m_pattern), TimeOutsBeforeSetAside);
    return false;
}
