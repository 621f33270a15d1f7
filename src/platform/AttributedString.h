// Attributed text: a string plus runs of TextAttributes over its UTF-16
// units. `AttributedText` is what every attributed text answers (reads by
// run); `MutableAttributedText` adds editing; `AttributedString` is the plain
// value type, `TextStorage` (TextStorage.h) the same over a QTextDocument,
// so the helpers written against these interfaces serve both.
//
// Indexes and ranges outside the text raise a ProgrammerError
// ("NSRangeException") and change nothing.
#pragma once

#include "tabwright/platform/TextAttributes.h"

#include <QString>

#include <functional>
#include <vector>

namespace tabwright {

class AttributedString;

class AttributedText
{
public:
    virtual ~AttributedText() = default;

    virtual QString string() const = 0;
    virtual qint64 length() const = 0;

    // The attributes of the character at `index` and the range of the run
    // that holds it (runs with the same attributes are always joined).
    virtual TextAttributes attributesAtIndex(qint64 index, TextRange *effectiveRange = nullptr) const = 0;

    // One attribute of the character at `index` (invalid when absent) with
    // the range of its run.
    QVariant attributeAtIndex(const QString &name, qint64 index, TextRange *effectiveRange = nullptr) const;
    // The same with the longest range within `rangeLimit` over which the
    // attribute keeps the same value, across runs.
    QVariant attributeAtIndexLongestEffectiveRange(const QString &name, qint64 index, TextRange *longestRange,
                                                   TextRange rangeLimit) const;

    // Calls `block` for every run that meets `range`, cut to it, in order;
    // the block may set `stop` to end early.
    using RunBlock = std::function<void(const TextAttributes &attributes, TextRange range, bool *stop)>;
    void enumerateAttributesInRange(TextRange range, const RunBlock &block) const;

    AttributedString attributedSubstringFromRange(TextRange range) const;

protected:
    void checkIndex(qint64 index, const char *method) const;
    void checkRange(TextRange range, const char *method) const;
};

class MutableAttributedText : public AttributedText
{
public:
    // Replaces the characters of `range` with `replacement` and its runs.
    virtual void replaceCharactersInRange(TextRange range, const AttributedString &replacement) = 0;
    // Gives the characters of `range` exactly `attributes`.
    virtual void setAttributes(const TextAttributes &attributes, TextRange range) = 0;

    // Groups edits (a text storage tells its views once, at the end).
    // Calls nest.
    virtual void beginEditing() {}
    virtual void endEditing() {}

    // Plain text takes the attributes of the first replaced character, or
    // of the character before the range when nothing is replaced, or none.
    void replaceCharactersInRange(TextRange range, const QString &text);
    void insertAttributedString(const AttributedString &text, qint64 index);
    void appendAttributedString(const AttributedString &text);
    void deleteCharactersInRange(TextRange range);

    // Add to (or take from) the attributes each character already has.
    void addAttribute(const QString &name, const QVariant &value, TextRange range);
    void addAttributes(const TextAttributes &attributes, TextRange range);
    void removeAttribute(const QString &name, TextRange range);

private:
    // Sets the attributes of every run of `range` that `change` alters.
    void changeAttributesInRange(TextRange range, const std::function<bool(TextAttributes &)> &change);
};

class AttributedString : public MutableAttributedText
{
public:
    AttributedString() = default;
    AttributedString(const QString &text, const TextAttributes &attributes = {}); // NOLINT: a text converts

    QString string() const override { return m_text; }
    const QString &text() const { return m_text; }
    qint64 length() const override { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    TextAttributes attributesAtIndex(qint64 index, TextRange *effectiveRange = nullptr) const override;
    using MutableAttributedText::replaceCharactersInRange;
    void replaceCharactersInRange(TextRange range, const AttributedString &replacement) override;
    void setAttributes(const TextAttributes &attributes, TextRange range) override;

    // Same text and same runs (values compared as TextAttribute::sameValue).
    bool operator==(const AttributedString &other) const;

    // The runs in order: each starts where the one before ends; the first at
    // 0. Empty for an empty text.
    struct Run
    {
        qint64 start = 0;
        TextAttributes attributes;
    };
    const std::vector<Run> &runs() const { return m_runs; }
    TextRange rangeOfRun(size_t runIndex) const;

private:
    size_t runIndexAt(qint64 index) const;
    // Appends the runs of `source` over `range` to `runs`, joining equal
    // neighbours; `start` is where they begin in the result.
    static void appendRuns(std::vector<Run> &runs, const AttributedString &source, TextRange range, qint64 start);
    static void appendRun(std::vector<Run> &runs, qint64 start, const TextAttributes &attributes);

    QString m_text;
    std::vector<Run> m_runs;
};

} // namespace tabwright
