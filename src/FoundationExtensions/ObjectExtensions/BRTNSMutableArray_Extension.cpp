/*
 * Out-of-line raising helpers for the list templates. Each reports through ProgrammerError with
 * the exception name and message text that the templates' contracts describe.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSMutableArray_Extension.h"

using namespace tabwright;

namespace BRTNSMutableArray_Extension::detail {

namespace {
const QString RangeException = QStringLiteral("NSRangeException");
}

void raiseIndexBeyondBounds(qsizetype index, qsizetype count)
{
    // The count is shown as the upper bound; for example, index 5 in a list of 3 gives "index 5
    // beyond bounds [0 .. 3]".
    ProgrammerError::raise(RangeException,
                           QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(count));
}

void raiseRangeBeyondBounds(qsizetype location, qsizetype length, qsizetype count)
{
    ProgrammerError::raise(RangeException,
                           QStringLiteral("range {%1, %2} extends beyond bounds [0 .. %3]")
                               .arg(location).arg(length).arg(count));
}

void raiseNilResult(qsizetype index, QStringView transformName)
{
    // The warning carries the index and the transform name, which the exception message itself
    // does not include.
    qWarning().noquote() << QStringLiteral("Object at index %1 returned nil from %2").arg(index).arg(transformName);
    ProgrammerError::raise(InvalidArgumentException, QStringLiteral("object cannot be nil"));
}

} // namespace BRTNSMutableArray_Extension::detail
