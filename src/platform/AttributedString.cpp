/*
 * Attributed text built from runs, where each run has a start offset and one set of attributes and
 * lasts until the next run starts or the text ends. AttributedText derives range queries,
 * enumeration and substrings from attributesAtIndex. MutableAttributedText builds inserts,
 * appends, deletes and attribute edits on replaceCharactersInRange and setAttributes.
 * AttributedString stores the text with a sorted run list, rebuilt on each edit, and merges a run
 * into the one before when their attributes are the same. Bad indexes and ranges raise
 * "NSRangeException" through ProgrammerError.
 */
#include "tabwright/platform/AttributedString.h"

#include "tabwright/platform/ProgrammerError.h"

#include <algorithm>

namespace tabwright {

namespace {
const QString RangeException = QStringLiteral("NSRangeException");
}

// --- AttributedText ---------------------------------------------------------

void AttributedText::checkIndex(qint64 index, const char *method) const
{
    // An index must name a character, so an empty text rejects every index.
    if (index < 0 || index >= length())
        ProgrammerError::raise(RangeException, QStringLiteral("%1: Index %2 out of bounds; string length %3")
                                                   .arg(QLatin1String(method)).arg(index).arg(length()));
}

void AttributedText::checkRange(TextRange range, const char *method) const
{
    // A range may be empty and may sit at the end. Comparing length against length() - location
    // avoids overflowing location + length. Example, length 5: {5, 0} passes, {3, 3} fails.
    if (range.location < 0 || range.length < 0 || range.location > length() || range.length > length() - range.location)
        ProgrammerError::raise(RangeException, QStringLiteral("%1: Range {%2, %3} out of bounds; string length %4")
                                                   .arg(QLatin1String(method))
                                                   .arg(range.location)
                                                   .arg(range.length)
                                                   .arg(length()));
}

QVariant AttributedText::attributeAtIndex(const QString &name, qint64 index, TextRange *effectiveRange) const
{
    return attributesAtIndex(index, effectiveRange).value(name);
}

QVariant AttributedText::attributeAtIndexLongestEffectiveRange(const QString &name, qint64 index, TextRange *longestRange,
                                                               TextRange rangeLimit) const
{
    checkRange(rangeLimit, "attribute:atIndex:longestEffectiveRange:inRange:");
    TextRange run;
    const QVariant value = attributeAtIndex(name, index, &run);
    if (!longestRange)
        return value;
    // The run holding `index` is clipped to the limit, then grown over neighbouring runs whose
    // value compares the same. Example: runs [0,2) bold, [2,4) bold and italic, [4,6) plain;
    // asking bold at 3 within {0, 6} gives {0, 4}.
    qint64 start = std::max(run.location, rangeLimit.location);
    qint64 end = std::min(run.end(), rangeLimit.end());
    while (start > rangeLimit.location) {
        TextRange before;
        if (!TextAttribute::sameValue(attributeAtIndex(name, start - 1, &before), value))
            break;
        start = std::max(before.location, rangeLimit.location);
    }
    while (end < rangeLimit.end()) {
        TextRange after;
        if (!TextAttribute::sameValue(attributeAtIndex(name, end, &after), value))
            break;
        end = std::min(after.end(), rangeLimit.end());
    }
    *longestRange = {start, end - start};
    return value;
}

void AttributedText::enumerateAttributesInRange(TextRange range, const RunBlock &block) const
{
    checkRange(range, "enumerateAttributesInRange:");
    qint64 index = range.location;
    bool stop = false;
    // Each step covers one run, clipped to the range's end. An empty range calls the block never,
    // and setting stop ends the walk after the current run.
    while (index < range.end() && !stop) {
        TextRange run;
        const TextAttributes attributes = attributesAtIndex(index, &run);
        const qint64 end = std::min(run.end(), range.end());
        block(attributes, {index, end - index}, &stop);
        index = end;
    }
}

AttributedString AttributedText::attributedSubstringFromRange(TextRange range) const
{
    checkRange(range, "attributedSubstringFromRange:");
    AttributedString result(string().mid(range.location, range.length));
    enumerateAttributesInRange(range, [&](const TextAttributes &attributes, TextRange run, bool *) {
        // Run positions are moved to count from the substring's start.
        result.setAttributes(attributes, {run.location - range.location, run.length});
    });
    return result;
}

// --- MutableAttributedText --------------------------------------------------

void MutableAttributedText::replaceCharactersInRange(TextRange range, const QString &text)
{
    checkRange(range, "replaceCharactersInRange:withString:");
    TextAttributes attributes;
    // Inserted text takes the attributes of the first replaced character, else of the character
    // before, else of the first character. On empty text it takes none. Example: inserting into
    // "ab" at {1, 0} copies the attributes of index 0.
    if (range.length > 0)
        attributes = attributesAtIndex(range.location);
    else if (range.location > 0)
        attributes = attributesAtIndex(range.location - 1);
    else if (length() > 0)
        attributes = attributesAtIndex(0);
    replaceCharactersInRange(range, AttributedString(text, attributes));
}

void MutableAttributedText::insertAttributedString(const AttributedString &text, qint64 index)
{
    replaceCharactersInRange(TextRange{index, 0}, text);
}

void MutableAttributedText::appendAttributedString(const AttributedString &text)
{
    replaceCharactersInRange(TextRange{length(), 0}, text);
}

void MutableAttributedText::deleteCharactersInRange(TextRange range)
{
    replaceCharactersInRange(range, AttributedString());
}

void MutableAttributedText::addAttribute(const QString &name, const QVariant &value, TextRange range)
{
    addAttributes(TextAttributes{{name, value}}, range);
}

void MutableAttributedText::addAttributes(const TextAttributes &attributes, TextRange range)
{
    checkRange(range, "addAttributes:range:");
    // Inserting overwrites attributes of the same name and keeps the others.
    changeAttributesInRange(range, [&](TextAttributes &existing) {
        existing.insert(attributes);
        return true;
    });
}

void MutableAttributedText::removeAttribute(const QString &name, TextRange range)
{
    checkRange(range, "removeAttribute:range:");
    // Only runs that really had the attribute are rewritten.
    changeAttributesInRange(range, [&](TextAttributes &existing) { return existing.remove(name) > 0; });
}

void MutableAttributedText::changeAttributesInRange(TextRange range, const std::function<bool(TextAttributes &)> &change)
{
    // Collect first: changing runs while reading them would split the walk.
    std::vector<std::pair<TextAttributes, TextRange>> changes;
    enumerateAttributesInRange(range, [&](const TextAttributes &existing, TextRange run, bool *) {
        TextAttributes changed = existing;
        if (change(changed))
            changes.emplace_back(changed, run);
    });
    beginEditing();
    for (const auto &[changed, run] : changes)
        setAttributes(changed, run);
    endEditing();
}

// --- AttributedString -------------------------------------------------------

AttributedString::AttributedString(const QString &text, const TextAttributes &attributes)
    : m_text(text)
{
    // Empty text has no runs; otherwise the first run starts at 0, which runIndexAt relies on.
    if (!text.isEmpty())
        m_runs.push_back({0, attributes});
}

size_t AttributedString::runIndexAt(qint64 index) const
{
    // upper_bound finds the first run starting after `index`, and the run holding it is the one
    // before. Example: starts {0, 3, 7} and index 5 give run 1.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                        [](qint64 i, const Run &run) { return i < run.start; });
    return size_t(after - m_runs.begin()) - 1;
}

TextRange AttributedString::rangeOfRun(size_t runIndex) const
{
    const qint64 end = runIndex + 1 < m_runs.size() ? m_runs[runIndex + 1].start : length();
    return {m_runs[runIndex].start, end - m_runs[runIndex].start};
}

TextAttributes AttributedString::attributesAtIndex(qint64 index, TextRange *effectiveRange) const
{
    checkIndex(index, "attributesAtIndex:effectiveRange:");
    const size_t run = runIndexAt(index);
    if (effectiveRange)
        *effectiveRange = rangeOfRun(run);
    return m_runs[run].attributes;
}

void AttributedString::appendRun(std::vector<Run> &runs, qint64 start, const TextAttributes &attributes)
{
    // Same attributes as the last run extend that run instead of starting a new one, which keeps
    // neighbouring runs distinct across seams.
    if (!runs.empty() && TextAttribute::sameAttributes(runs.back().attributes, attributes))
        return;
    runs.push_back({start, attributes});
}

void AttributedString::appendRuns(std::vector<Run> &runs, const AttributedString &source, TextRange range, qint64 start)
{
    if (range.length == 0)
        return;
    // The walk begins at the run holding range.location. Each run's start is clipped to the range
    // and moved to the target offset. Example: runs at {0, 4}, range {2, 5}, start 10 place runs
    // at 10 and 12.
    for (size_t i = source.runIndexAt(range.location); i < source.m_runs.size(); ++i) {
        const TextRange run = source.rangeOfRun(i);
        if (run.location >= range.end())
            break;
        appendRun(runs, start + std::max(run.location, range.location) - range.location, source.m_runs[i].attributes);
    }
}

void AttributedString::replaceCharactersInRange(TextRange range, const AttributedString &replacement)
{
    checkRange(range, "replaceCharactersInRange:withAttributedString:");
    if (range.location == length() && range.length == 0) {
        // Appending touches only the end, so building a text piece by piece stays linear.
        appendRuns(m_runs, replacement, {0, replacement.length()}, length());
        m_text += replacement.m_text;
        return;
    }
    std::vector<Run> runs;
    runs.reserve(m_runs.size() + replacement.m_runs.size());
    // Prefix, replacement and suffix are laid out in order. The suffix is moved by the
    // replacement's length, so a deleted range of 3 pulls later runs back by 3.
    appendRuns(runs, *this, {0, range.location}, 0);
    appendRuns(runs, replacement, {0, replacement.length()}, range.location);
    appendRuns(runs, *this, {range.end(), length() - range.end()}, range.location + replacement.length());
    m_text.replace(range.location, range.length, replacement.m_text);
    m_runs = std::move(runs);
}

void AttributedString::setAttributes(const TextAttributes &attributes, TextRange range)
{
    checkRange(range, "setAttributes:range:");
    // An empty range leaves the runs untouched.
    if (range.length == 0)
        return;
    std::vector<Run> runs;
    runs.reserve(m_runs.size() + 2);
    appendRuns(runs, *this, {0, range.location}, 0);
    appendRun(runs, range.location, attributes);
    // The suffix starts at range.end with the attributes of the old run covering that position.
    // appendRun merges it if those equal the new attributes.
    appendRuns(runs, *this, {range.end(), length() - range.end()}, range.end());
    m_runs = std::move(runs);
}

bool AttributedString::operator==(const AttributedString &other) const
{
    // Texts and every run's start and attributes must match, so two strings with the same text and
    // attributes but split into runs differently compare unequal.
    if (m_text != other.m_text || m_runs.size() != other.m_runs.size())
        return false;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].start != other.m_runs[i].start
            || !TextAttribute::sameAttributes(m_runs[i].attributes, other.m_runs[i].attributes))
            return false;
    }
    return true;
}

} // namespace tabwright
