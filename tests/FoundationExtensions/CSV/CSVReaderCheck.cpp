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
    QStringList expected = expectedTrace.split(u'|');
    expected.removeLast();   // its end of document
    const bool endsInCancel = !events.isEmpty() && events.last().startsWith(QStringLiteral("X3"));
    const QStringList before = events.mid(0, events.size() - 1);
    if (endsInCancel && before.size() <= expected.size() && expected.mid(0, before.size()) == before)
        return {};
    return QStringLiteral("a cancelled run is no prefix of the reference, which gives %1\ntrace: %2")
        .arg(expectedTrace, actualTrace);
}

} // namespace CSVReaderCheck
