// Row key lookups: the only way search, sort and the duplicate scans name the
// fields of a row. "allValues" answers every field joined by one space;
// "objectAtIndex<n>" answers field n, or the empty text past the row's end;
// any other key is a programming error ("KVO/Undefined Key").
//
// A key is parsed once into a RowKey value and then answered per row, so a
// pass over a million rows parses nothing and, for field keys, allocates
// nothing. Rows are any type with size() and at(i) giving a QString,
// const QString & or QStringView (QStringList now, the document's compact
// rows later).
#pragma once

#include <QString>
#include <QStringView>

#include <concepts>
#include <type_traits>

namespace BRTNSMutableArray_Extension {

template<class Row>
concept FieldRow = requires(const Row &row, qsizetype i) {
    { row.size() } -> std::convertible_to<qsizetype>;
    QStringView(row.at(i));
};

// A parsed row key. Cheap to copy; holds the key text only when undefined,
// for the error raised on use.
class RowKey
{
public:
    enum class Kind { AllValues, FieldIndex, Undefined };

    static RowKey parse(QStringView key);
    // The key "objectAtIndex<index>" without formatting it: an index beyond
    // the signed 32-bit range saturates as it would when read back from text.
    static RowKey fieldAt(qint64 index);

    Kind kind() const { return m_kind; }
    // The field index of a FieldIndex key (may be negative: it then matches
    // no field).
    qint32 index() const { return m_index; }
    // The key text of an Undefined key.
    QString undefinedKey() const { return m_undefinedKey; }

    // Whether `index()` names a field of a row with `count` fields: compared
    // as unsigned 64-bit numbers, so a negative index never does.
    bool indexIsBelow(qsizetype count) const
    {
        return static_cast<quint64>(static_cast<qint64>(m_index)) < static_cast<quint64>(count);
    }

private:
    RowKey(Kind kind, qint32 index, QString undefinedKey = {})
        : m_kind(kind), m_index(index), m_undefinedKey(std::move(undefinedKey)) {}

    Kind m_kind;
    qint32 m_index;
    QString m_undefinedKey;
};

// Reads text the way the integer value of a string is read: leading white
// space skipped, an optional sign, ASCII digits up to the first non-digit,
// 0 when there are none, saturated to the signed 32-bit range.
qint32 leadingIntValue(QStringView text);

// Raises "KVO/Undefined Key" for `key` asked of a row's fields.
[[noreturn]] void raiseUndefinedRowKey(const RowKey &key);

// The type a row hands out for one field (QString or QStringView).
template<FieldRow Row>
using RowField = std::remove_cvref_t<decltype(std::declval<const Row &>().at(0))>;

// What fieldForKey() answers: a reference when the row hands out references
// (no reference counting in a sort's inner loop), else the field itself.
template<FieldRow Row>
using RowFieldAnswer = std::conditional_t<std::is_reference_v<decltype(std::declval<const Row &>().at(0))>,
                                          const RowField<Row> &, RowField<Row>>;

// Raised when a single field is asked with "allValues".
[[noreturn]] void raiseNotAFieldKey();

// The field a FieldIndex key names, or the empty text when the row has no
// such field. Allocates nothing.
template<FieldRow Row>
RowFieldAnswer<Row> fieldForKey(const Row &row, const RowKey &key)
{
    if (key.kind() == RowKey::Kind::Undefined)
        raiseUndefinedRowKey(key);
    if (key.kind() == RowKey::Kind::AllValues)
        raiseNotAFieldKey();
    if (key.indexIsBelow(row.size()))
        return row.at(key.index());
    static const RowField<Row> missingField;
    return missingField;
}

// Appends all fields joined by one space (U+0020) to `out`; nothing for an
// empty row.
template<FieldRow Row>
void appendAllValues(const Row &row, QString &out)
{
    const qsizetype count = row.size();
    qsizetype length = out.size() + (count > 0 ? count - 1 : 0);
    for (qsizetype i = 0; i < count; ++i)
        length += QStringView(row.at(i)).size();
    out.reserve(length);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out.append(QLatin1Char(' '));
        out.append(QStringView(row.at(i)));
    }
}

template<FieldRow Row>
QString allValues(const Row &row)
{
    QString joined;
    appendAllValues(row, joined);
    return joined;
}

// The answer of `key` for `row` as a view that stays valid until `scratch`
// or the row changes. "allValues" is joined into `scratch`, reusing its
// capacity, so a caller looping over rows allocates only while it grows.
template<FieldRow Row>
QStringView valueForKey(const Row &row, const RowKey &key, QString &scratch)
{
    switch (key.kind()) {
    case RowKey::Kind::AllValues:
        scratch.truncate(0);
        appendAllValues(row, scratch);
        return scratch;
    case RowKey::Kind::FieldIndex:
        if (!key.indexIsBelow(row.size()))
            return QStringView(u"");
        if constexpr (std::is_reference_v<RowFieldAnswer<Row>> || std::is_same_v<RowField<Row>, QStringView>) {
            return QStringView(row.at(key.index()));
        } else {
            scratch = row.at(key.index());
            return scratch;
        }
    case RowKey::Kind::Undefined:
        break;
    }
    raiseUndefinedRowKey(key);
}

template<FieldRow Row>
QString valueForKey(const Row &row, const RowKey &key)
{
    if (key.kind() == RowKey::Kind::AllValues)
        return allValues(row);
    if constexpr (std::is_same_v<RowField<Row>, QStringView>)
        return fieldForKey(row, key).toString();
    else
        return fieldForKey(row, key);
}

// One-off lookup by key text; loops should parse the key once instead.
template<FieldRow Row>
QString valueForKey(const Row &row, const QString &key)
{
    return valueForKey(row, RowKey::parse(key));
}

} // namespace BRTNSMutableArray_Extension
