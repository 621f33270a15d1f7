/*
 * Builds, archives and copies a ruler marker tied to a line number rather than a position. The
 * location handed to the base is always 0, and the line lives only in this class's field, written
 * after the base fields under "line".
 */
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerMarker.h"

#include "tabwright/platform/KeyedArchive.h"

using namespace tabwright;

namespace {
const QString LineKey = QStringLiteral("line");
}

BRTLineNumberRulerMarker::BRTLineNumberRulerMarker(QWidget *ruler, quint64 lineNumber, const QImage &image,
                                                   QPointF imageOrigin)
    : BRTRulerMarker(ruler, 0.0, image, imageOrigin)
    , m_lineNumber(lineNumber)
{
}

BRTLineNumberRulerMarker::BRTLineNumberRulerMarker(const QCborMap &coder)
    : BRTRulerMarker(coder)
    , m_lineNumber(KeyedArchive::decodeUInt64ForKey(coder, LineKey))
{
}

void BRTLineNumberRulerMarker::encodeWithCoder(QCborMap &coder) const
{
    // Base fields go first, then the line, matching the order in which the archive constructor
    // reads them.
    BRTRulerMarker::encodeWithCoder(coder);
    KeyedArchive::encodeUInt64ForKey(coder, LineKey, m_lineNumber);
}

std::shared_ptr<BRTLineNumberRulerMarker> BRTLineNumberRulerMarker::copy() const
{
    // The constructor takes neither the location nor the movable flag, so the copy gets both
    // afterwards from this marker.
    auto copy = std::make_shared<BRTLineNumberRulerMarker>(rulerView(), m_lineNumber, image(), imageOrigin());
    copy->setMarkerLocation(markerLocation());
    copy->setMovable(isMovable());
    return copy;
}
