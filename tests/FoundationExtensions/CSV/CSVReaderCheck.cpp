#include "CSVReaderCheck.h"

#include "CSVReferenceReader.h"

namespace CSVReaderCheck {

QString differenceFromReference(const QByteArray &input, const CSVTrace::Options &options,
                                const QStringList &events, bool cancelled)
{
    const QString expectedTrace = CSVReference::trace(input, options);
    const QString actualTrace = events.join(u'|');
    if (!cancelled) {
        if (actualTrace == expectedTrace)
            return {};
        return QStringLiteral("differs from the reference, which gives %1\ntrace: %2").arg(expectedTrace, actualTrace);
    }
    // A failure already due (bad bytes at the end) is reported in place of
    // a cancel that came in the last events.
    if (actualTrace == expectedTrace && !events.isEmpty() && events.last().startsWith(u'X'))
        return {};
    // Compared as text: a field's '|' is escaped, not an event boundary.
    const bool endsInCancel = !events.isEmpty() && events.last().startsWith(QStringLiteral("X3"));
    const QString before = events.mid(0, events.size() - 1).join(u'|') + u'|';
    if (endsInCancel && expectedTrace.startsWith(before))
        return {};
    return QStringLiteral("a cancelled run is no prefix of the reference, which gives %1\ntrace: %2")
        .arg(expectedTrace, actualTrace);
}

} // namespace CSVReaderCheck
