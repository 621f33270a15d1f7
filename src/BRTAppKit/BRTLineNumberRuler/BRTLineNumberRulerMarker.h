// A marker of the row-number ruler, bound to a 1-based line number rather
// than to a position. A plain value: the ruler keeps only the line numbers
// of its markers, so marking many rows stays cheap.
#pragma once

#include <QCborMap>
#include <QtGlobal>

class BRTLineNumberRulerMarker
{
public:
    explicit BRTLineNumberRulerMarker(quint64 lineNumber = 0) : m_lineNumber(lineNumber) {}

    // Decodes the keyed archive written by encodeWithCoder().
    explicit BRTLineNumberRulerMarker(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;

    quint64 lineNumber() const { return m_lineNumber; }
    void setLineNumber(quint64 lineNumber) { m_lineNumber = lineNumber; }

    bool operator==(const BRTLineNumberRulerMarker &) const = default;

private:
    quint64 m_lineNumber;
};
