/*
 * Takes one snapshot of a QTextDocument: its text without the final paragraph mark, and a list of
 * segments in text order, one per fragment and one per paragraph separator. Every lookup starts
 * with segmentAt, a binary search for the segment holding an index. runAt and longestRange then
 * widen from that segment over neighbours with equal formats, or equal values of one property. The
 * two search methods step from segment to segment until one carries the property asked for.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorRuns.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using namespace tabwright;

BRTTextViewInspectorRuns::BRTTextViewInspectorRuns(const QTextDocument &document)
{
    // characterCount includes the document's closing paragraph separator, which the text and the
    // segments leave out: a document "ab" has a count of 3 and a length of 2.
    const qint64 textLength = document.characterCount() - 1;
    m_text = document.toRawText().left(textLength);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                m_segments.push_back({fragment.position(), fragment.length(), fragment.charFormat()});
        }
        // The last character of each block is its separator, carrying the block's own format. Only
        // separators inside the text get a segment, so the final block adds none.
        const qint64 separator = block.position() + block.length() - 1;
        if (separator < textLength)
            m_segments.push_back({separator, 1, block.charFormat()});
    }
}

int BRTTextViewInspectorRuns::segmentAt(qint64 index) const
{
    if (index < 0 || index >= length())
        return -1;
    // upper_bound finds the first segment that starts after index; only the segment before it can
    // hold index. It does so only if index lies below that segment's end, otherwise the result is
    // -1. With segments (0,3) and (3,2), index 4 finds the second.
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                                        [](qint64 i, const Segment &s) { return i < s.start; });
    if (after == m_segments.begin())
        return -1;
    const int found = int(after - m_segments.begin()) - 1;
    return index < m_segments[found].start + m_segments[found].length ? found : -1;
}

QTextCharFormat BRTTextViewInspectorRuns::formatAt(qint64 index) const
{
    const int s = segmentAt(index);
    return s < 0 ? QTextCharFormat() : m_segments[s].format;
}

TextRange BRTTextViewInspectorRuns::runAt(qint64 index) const
{
    const int s = segmentAt(index);
    if (s < 0)
        return {NotFound, 0};
    int first = s, last = s;
    // Compares whole formats, so one run can span several fragments and paragraph separators.
    while (first > 0 && m_segments[first - 1].format == m_segments[s].format)
        --first;
    while (last + 1 < int(m_segments.size()) && m_segments[last + 1].format == m_segments[s].format)
        ++last;
    const qint64 start = m_segments[first].start;
    return {start, m_segments[last].start + m_segments[last].length - start};
}

TextRange BRTTextViewInspectorRuns::longestRange(int property, qint64 index, TextRange within) const
{
    const int s = segmentAt(index);
    if (s < 0 || index < within.location || index >= within.end())
        return {NotFound, 0};
    const QVariant value = m_segments[s].format.property(property);
    const auto same = [&](int i) { return TextAttribute::sameValue(m_segments[i].format.property(property), value); };
    int first = s, last = s;
    // Widens only over segments that reach into within and whose values TextAttribute::sameValue
    // calls equal, then clips both ends to within. A value over 2..10, asked at 6 within 5..8,
    // gives (5, 3).
    while (first > 0 && m_segments[first - 1].start + m_segments[first - 1].length > within.location && same(first - 1))
        --first;
    while (last + 1 < int(m_segments.size()) && m_segments[last + 1].start < within.end() && same(last + 1))
        ++last;
    const qint64 start = std::max(m_segments[first].start, within.location);
    const qint64 end = std::min(m_segments[last].start + m_segments[last].length, within.end());
    return {start, end - start};
}

TextRange BRTTextViewInspectorRuns::rangeForAttributeInRange(int property, TextRange range) const
{
    const qint64 end = std::min(range.end(), length());
    // Starts at range.location clamped to 0 and stops at the end of the text, jumping one segment
    // per step. The stretch found is measured inside the range from range.location.
    for (qint64 i = std::max<qint64>(range.location, 0); i < end;) {
        const int s = segmentAt(i);
        if (s < 0)
            break;
        if (m_segments[s].format.hasProperty(property))
            return longestRange(property, i, {range.location, end - range.location});
        i = m_segments[s].start + m_segments[s].length;
    }
    return {NotFound, 0};
}

TextRange BRTTextViewInspectorRuns::longestRangeWithObject(int property, const QObject *object, qint64 start) const
{
    for (qint64 i = std::max<qint64>(start, 0); i < length();) {
        const int s = segmentAt(i);
        if (s < 0)
            break;
        const QVariant value = m_segments[s].format.property(property);
        // Matches the stored QObject pointer itself. The run is widened over the whole text, so it
        // may begin before start.
        if (value.isValid() && value.value<QObject *>() == object)
            return longestRange(property, i);
        i = m_segments[s].start + m_segments[s].length;
    }
    return {NotFound, 0};
}
