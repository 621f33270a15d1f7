// The shortest and the longest length of some rows: the column count and
// whether the rows differ in length. A read notes each row as it makes it,
// so that nobody walks ten million rows again for them afterwards.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

#include <algorithm>

struct CSVRowLengths
{
    qsizetype shortest = 0;   // both 0 without rows
    qsizetype longest = 0;
    bool hasRows = false;

    void note(qsizetype length)
    {
        shortest = hasRows ? std::min(shortest, length) : length;
        longest = hasRows ? std::max(longest, length) : length;
        hasRows = true;
    }
    void add(const CSVRowLengths &other)
    {
        if (!other.hasRows)
            return;
        note(other.shortest);
        note(other.longest);
    }
    bool differ() const { return shortest != longest; }

    static CSVRowLengths of(const CSVRowArray &rows)
    {
        CSVRowLengths lengths;
        for (const CSVRowPointer &row : rows)
            lengths.note(row->size());
        return lengths;
    }
};
