/*
 * Keeps column boundaries as prefix sums in m_columnEnds, which has one more entry than there are
 * columns. Rows are multiples of a fixed height. Positions and hit tests use binary search over
 * the sums for columns and division for rows.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridLayout.h"

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTypes.h"
#include "tabwright/platform/Foundation.h"

#include <algorithm>
#include <cmath>

using namespace tabwright;

using BRTTableGridGeometry::RowHeight;

void BRTTableGridLayout::setColumnWidths(const std::vector<float> &widths)
{
    // Widths 50 and 80 give ends 0, 50 and 130.
    m_columnEnds.assign(widths.size() + 1, 0);
    for (std::size_t c = 0; c < widths.size(); ++c)
        m_columnEnds[c + 1] = m_columnEnds[c] + double(widths[c]);
}

void BRTTableGridLayout::setNumberOfColumns(qint64 count, const std::function<float(qint64)> &widthOf)
{
    // Shrinking truncates the ends. Growing appends after the last end and leaves the existing
    // widths untouched.
    const qint64 kept = std::min(count, numberOfColumns());
    m_columnEnds.resize(std::size_t(kept) + 1);
    for (qint64 column = kept; column < count; ++column)
        m_columnEnds.push_back(m_columnEnds.back() + double(widthOf(column)));
}

void BRTTableGridLayout::setColumnWidth(qint64 column, float width)
{
    if (column < 0 || column >= numberOfColumns())
        return;
    // Every later end moves by the same delta. Setting column 0 of ends 0, 50 and 130 to width 70
    // gives 0, 70 and 150.
    const double delta = double(width) - columnWidth(column);
    for (std::size_t c = std::size_t(column) + 1; c < m_columnEnds.size(); ++c)
        m_columnEnds[c] += delta;
}

double BRTTableGridLayout::rowY(qint64 row)
{
    return RowHeight * double(row);
}

double BRTTableGridLayout::cellsHeight() const
{
    return rowY(m_numberOfRows);
}

qint64 BRTTableGridLayout::columnAtX(double x) const
{
    // An x equal to cellsWidth is outside, since the extents are half-open.
    if (numberOfColumns() == 0 || x < 0 || x >= cellsWidth())
        return NotFound;
    // The last column starting at or before x; zero-width columns hold nothing.
    const auto after = std::upper_bound(m_columnEnds.begin(), m_columnEnds.end(), x);
    // With ends 0, 50 and 130 and x = 50, upper_bound stops at 130 (index 2), giving column 1.
    return qint64(after - m_columnEnds.begin()) - 1;
}

qint64 BRTTableGridLayout::rowAtY(double y) const
{
    if (y < 0)
        return NotFound;
    const auto row = qint64(std::floor(y / RowHeight));
    // A row at or beyond the count is NotFound.
    return row < m_numberOfRows ? row : NotFound;
}

std::pair<qint64, qint64> BRTTableGridLayout::columnsBetween(double from, double to) const
{
    const qint64 count = numberOfColumns();
    if (count == 0 || to < 0 || from > cellsWidth())
        return {0, -1};
    // upper_bound on `from` finds the column starting at or before it. lower_bound on `to`
    // excludes a column that starts exactly at `to`. With ends 0, 50 and 130, from 0 to 50 gives
    // columns 0 to 0.
    const auto first = std::upper_bound(m_columnEnds.begin(), m_columnEnds.end(), from) - m_columnEnds.begin() - 1;
    const auto last = std::lower_bound(m_columnEnds.begin(), m_columnEnds.end(), to) - m_columnEnds.begin() - 1;
    return {std::clamp<qint64>(first, 0, count - 1), std::clamp<qint64>(last, 0, count - 1)};
}

std::pair<qint64, qint64> BRTTableGridLayout::rowsBetween(double from, double to) const
{
    if (m_numberOfRows == 0 || to < 0 || from > cellsHeight())
        return {0, -1};
    const auto first = qint64(std::floor(std::max(0.0, from) / RowHeight));
    // ceil minus one likewise excludes a row starting exactly at `to`: `to` at three row heights
    // gives last = 2.
    const auto last = qint64(std::ceil(to / RowHeight)) - 1;
    return {std::clamp<qint64>(first, 0, m_numberOfRows - 1), std::clamp<qint64>(last, 0, m_numberOfRows - 1)};
}
