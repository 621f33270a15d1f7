// A marker of the row-number ruler, bound to a 1-based line number rather
// than to a ruler location (which stays 0): the ruler draws its image behind
// that line's number, with the image origin's y measured down from the
// image's top to the middle of the row. Shared like every ruler marker; a
// ruler keeps at most one per line, under the line it had when added.
#pragma once

#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerMarker.h"

#include <memory>

class BRTLineNumberRulerMarker : public BRTRulerMarker
{
    Q_OBJECT

public:
    BRTLineNumberRulerMarker(QWidget *ruler, quint64 lineNumber, const QImage &image, QPointF imageOrigin);
    // From the keyed archive encodeWithCoder() wrote: the marker's own fields,
    // then the line number under "line".
    explicit BRTLineNumberRulerMarker(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const override;

    // A new marker with the same ruler, line, image and origin.
    std::shared_ptr<BRTLineNumberRulerMarker> copy() const;

    quint64 lineNumber() const { return m_lineNumber; }
    void setLineNumber(quint64 lineNumber) { m_lineNumber = lineNumber; }

private:
    quint64 m_lineNumber;
};
