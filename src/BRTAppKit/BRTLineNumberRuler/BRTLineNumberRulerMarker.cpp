#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerMarker.h"

#include "tabwright/platform/KeyedArchive.h"

namespace {
const QString LineKey = QStringLiteral("line");
}

BRTLineNumberRulerMarker::BRTLineNumberRulerMarker(const QCborMap &coder)
    : m_lineNumber(KeyedArchive::decodeUInt64ForKey(coder, LineKey))
{
}

void BRTLineNumberRulerMarker::encodeWithCoder(QCborMap &coder) const
{
    KeyedArchive::encodeUInt64ForKey(coder, LineKey, m_lineNumber);
}
