// The compiled regular expression of one colour rule, with a matcher that is
// reused for every cell it is asked about. A pattern that does not compile
// never matches. Each search runs under a time limit; a pattern that runs out
// of time on a few cells is set aside (never matches again) so that painting
// cannot stall on it. Owned by its rule, which replaces it when the pattern
// or the case switch changes. Not thread-safe: main thread only.
#pragma once

#include <QString>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
U_NAMESPACE_END

class RuleRegex
{
public:
    RuleRegex(const QString &pattern, bool caseInsensitive);
    ~RuleRegex();
    RuleRegex(const RuleRegex &) = delete;
    RuleRegex &operator=(const RuleRegex &) = delete;

    // True when the pattern matches somewhere in `text`. False for a pattern
    // that did not compile or was set aside, and for a search that ran out of
    // time.
    bool findIn(QStringView text);

    bool isValid() const { return m_matcher != nullptr; }

    // Why `pattern` does not compile (the regex engine's error name and the
    // offset); empty when it compiles.
    static QString compileError(const QString &pattern, bool caseInsensitive);
    bool isSetAside() const { return m_timeOuts >= TimeOutsBeforeSetAside; }

    // Limit of one search, in the regex engine's time units (roughly tens
    // of thousands of steps each, a fraction of a millisecond).
    static constexpr int SearchTimeLimit = 25;
    static constexpr int TimeOutsBeforeSetAside = 3;

private:
    QString m_pattern; // for the log only
    std::unique_ptr<icu::RegexPattern> m_compiled;
    std::unique_ptr<icu::RegexMatcher> m_matcher; // refers to m_compiled: declared after it
    int m_timeOuts = 0;
};
