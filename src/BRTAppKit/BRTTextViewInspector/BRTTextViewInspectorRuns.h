// Attribute-run searches over the inspector's document, taken from one
// snapshot of its character formats. Positions are text indexes; a
// paragraph break is one character and carries the block's own character
// format, which the inspector keeps empty. A snapshot is cheap (one entry
// per fragment) and goes stale with the next edit: take a new one.
#pragma once

#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/TextAttributes.h"

#include <QString>
#include <QTextCharFormat>

#include <vector>

class QObject;
class QTextDocument;

class BRTTextViewInspectorRuns
{
public:
    explicit BRTTextViewInspectorRuns(const QTextDocument &document);

    qint64 length() const { return m_text.size(); }
    const QString &text() const { return m_text; }
    QString text(tabwright::TextRange range) const { return m_text.mid(range.location, range.length); }

    // The format of the character at `index`; an empty format outside the text.
    QTextCharFormat formatAt(qint64 index) const;
    QVariant valueAt(int property, qint64 index) const { return formatAt(index).property(property); }
    bool hasAttributeAt(int property, qint64 index) const { return formatAt(index).hasProperty(property); }

    // The characters around `index` with identical formats; (NotFound, 0)
    // outside the text.
    tabwright::TextRange runAt(qint64 index) const;
    // The largest range around `index`, inside `within`, over which
    // `property` has one value (a missing value counts as one value);
    // (NotFound, 0) when `index` lies outside `within` or the text.
    tabwright::TextRange longestRange(int property, qint64 index, tabwright::TextRange within) const;
    tabwright::TextRange longestRange(int property, qint64 index) const { return longestRange(property, index, {0, length()}); }
    // The first stretch inside `range` that carries `property`; (NotFound, 0)
    // when none does.
    tabwright::TextRange rangeForAttributeInRange(int property, tabwright::TextRange range) const;
    // The first run of `property` from `start` on whose value is `object`
    // itself; (NotFound, 0) when there is none.
    tabwright::TextRange longestRangeWithObject(int property, const QObject *object, qint64 start = 0) const;

private:
    struct Segment
    {
        qint64 start;
        qint64 length;
        QTextCharFormat format;
    };
    int segmentAt(qint64 index) const;

    QString m_text;
    std::vector<Segment> m_segments;
};
