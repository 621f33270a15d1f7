// Names and numbers shared by the table grid's classes: the anchor edges of
// the selected rectangle, the header orientations, the fixed geometry, the
// notification names and the drag types.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <QString>

#include <memory>

// A selection is held as a shared immutable set, so that "the very set
// already held" is an identity test on the pointer. Null counts as empty.
using BRTTableGridIndexes = std::shared_ptr<const tabwright::IndexSet>;

inline BRTTableGridIndexes makeTableGridIndexes(tabwright::IndexSet set)
{
    return std::make_shared<const tabwright::IndexSet>(std::move(set));
}

inline BRTTableGridIndexes makeTableGridRange(qint64 first, qint64 last)
{
    return makeTableGridIndexes(first <= last ? tabwright::IndexSet(tabwright::IndexRange{first, last - first + 1}) : tabwright::IndexSet());
}

enum BRTTableGridEdge : qint32 {
    BRTTableGridLeftEdge = 0,
    BRTTableGridRightEdge = 1,
    BRTTableGridTopEdge = 3,
    BRTTableGridBottomEdge = 4,
};

enum BRTTableGridHeaderOrientation : qint32 {
    BRTTableGridColumnHeaderOrientation = 0,
    BRTTableGridRowHeaderOrientation = 1,
};

namespace BRTTableGridGeometry {
inline constexpr double RowHeaderWidth = 40;
inline constexpr double ColumnHeaderHeight = 19;
inline constexpr double RowHeight = 20;
inline constexpr float DefaultColumnWidth = 60;
inline constexpr float MinimumColumnWidth = 20;
} // namespace BRTTableGridGeometry

inline const QString BRTTableGridDidChangeSelectionNotification =
    QStringLiteral("BRTTableGridDidChangeSelectionNotification");
inline const QString BRTTableGridDidMoveColumnsNotification = QStringLiteral("BRTTableGridDidMoveColumnsNotification");
inline const QString BRTTableGridDidMoveRowsNotification = QStringLiteral("BRTTableGridDidMoveRowsNotification");

inline const QString BRTTableGridColumnDataType = QStringLiteral("BRTTableGridColumnDataType");
inline const QString BRTTableGridRowDataType = QStringLiteral("BRTTableGridRowDataType");
