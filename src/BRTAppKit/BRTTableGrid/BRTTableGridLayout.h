// Where columns and rows lie in the cell area (y grows downwards, origin at
// the top left of cell (0, 0)). Column positions are prefix sums of the
// widths, rebuilt on reload, changed by a resize and grown by the columns
// counted since; rows are a fixed height, so a row is found by division and a
// column by binary search. Nothing is kept per row.
#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

class BRTTableGridLayout
{
public:
    void setColumnWidths(const std::vector<float> &widths);
    // Keeps the first `count` columns (as many as there are) and adds the
    // missing ones with the widths `widthOf` gives.
    void setNumberOfColumns(qint64 count, const std::function<float(qint64)> &widthOf);
    // Changes one width and the positions of the columns after it.
    void setColumnWidth(qint64 column, float width);
    void setNumberOfRows(qint64 rows) { m_numberOfRows = rows; }

    qint64 numberOfColumns() const { return qint64(m_columnEnds.size()) - 1; }
    qint64 numberOfRows() const { return m_numberOfRows; }

    double columnX(qint64 column) const { return m_columnEnds[std::size_t(column)]; }
    double columnWidth(qint64 column) const { return columnX(column + 1) - columnX(column); }
    static double rowY(qint64 row);
    // The bottom-right corner of the last cell.
    double cellsWidth() const { return m_columnEnds.back(); }
    double cellsHeight() const;

    // The column whose extent holds x (half-open), NotFound outside them.
    qint64 columnAtX(double x) const;
    qint64 rowAtY(double y) const;

    // First and last column (row) touching the extent from `from` to `to`,
    // or an empty pair (first > last) when there is none.
    std::pair<qint64, qint64> columnsBetween(double from, double to) const;
    std::pair<qint64, qint64> rowsBetween(double from, double to) const;

private:
    std::vector<double> m_columnEnds{0}; // m_columnEnds[c] is the x of column c
    qint64 m_numberOfRows = 0;
};
