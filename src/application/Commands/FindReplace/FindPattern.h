// What find and replace looks for, compiled once per operation: a literal
// text (case ignored or not, accents always count) or an ICU regular
// expression (UREGEX_CASE_INSENSITIVE when ignoring case) with ICU
// replacement templates ("$1" a captured group, "\" escapes the next
// character). An empty search text and an empty field never match. A match
// that runs into ICU's time limit stops with failure() set, so a pathological
// pattern cannot hang the window; the caller stops its walk and says so.
// A value owned by its user; not thread-safe (one matcher is reused).
#pragma once

#include <QString>
#include <QStringMatcher>
#include <QStringView>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
class UnicodeString;
U_NAMESPACE_END

class FindPattern
{
public:
    enum class Failure { None, InvalidPattern, TimeLimit, MatchError, InvalidTemplate };

    // ICU match steps (about a millisecond each) one field may take.
    static constexpr int kDefaultTimeLimit = 1000;

    FindPattern(const QString &searchText, bool useRegex, bool ignoreCase, int timeLimit = kDefaultTimeLimit);
    ~FindPattern();
    FindPattern(const FindPattern &) = delete;
    FindPattern &operator=(const FindPattern &) = delete;

    // False for a regular expression that does not compile.
    bool isValid() const { return m_failure != Failure::InvalidPattern; }
    // Why the last use failed; None while all went well.
    Failure failure() const { return m_failure; }
    // A sentence for the user about failure(); empty without one.
    QString failureMessage() const;

    bool matches(QStringView field);
    // Every match in the field replaced (literal text, or the template); no
    // result when a regular expression failed or the template is invalid.
    std::optional<QString> replaced(QStringView field, const QString &replacement);

private:
    bool setMatcherInput(QStringView field);
    void noteStatus(int status);

    QString m_searchText;
    bool m_useRegex;
    Qt::CaseSensitivity m_caseSensitivity;
    QStringMatcher m_literal;
    std::unique_ptr<icu::RegexPattern> m_pattern;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
    std::unique_ptr<icu::UnicodeString> m_input; // aliases the field being matched
    Failure m_failure = Failure::None;
    QString m_errorName;
    qint64 m_errorOffset = -1;
};
