// The rows one reading thread collects, in order, each holding a reference:
// those of all its pieces one after the other, moved on piece by piece from
// the front. They live in memory mapped apart from the heap and unmapped
// once the rows move on: freed from the joining thread, a list on the
// reading thread's heap would stay resident there for the life of the
// process.
#pragma once

#include "tabwright/application/Document/CSVArenaPoisoning.h"
#include "tabwright/application/Document/CSVRow.h"

#include <cstddef>

class CSVPieceRowList
{
public:
    CSVPieceRowList() = default;
    // A list that starts at a huge page: one page fault where ordinary pages
    // take hundreds, for at most a huge page left unfilled.
    enum class Pages { Ordinary, Huge };
    explicit CSVPieceRowList(Pages pages) : m_hugePages(pages == Pages::Huge) {}
    CSVPieceRowList(CSVPieceRowList &&other) noexcept;
    CSVPieceRowList &operator=(CSVPieceRowList &&other) noexcept;
    CSVPieceRowList(const CSVPieceRowList &) = delete;
    CSVPieceRowList &operator=(const CSVPieceRowList &) = delete;
    ~CSVPieceRowList() { clear(); }

    // The rows not moved on yet.
    qsizetype size() const { return m_size - m_moved; }
    void append(CSVRowPointer row)
    {
        if (size_t(m_size) * sizeof(CSVRow *) == m_capacityBytes)
            grow();
        CSVArenaPoisoning::unpoison(m_rows + m_size, sizeof(CSVRow *));
        m_rows[m_size++] = row.take();
    }
    // Moves the first `count` rows not moved yet to the end of `rows`.
    // Throws std::bad_alloc, moving nothing, when `rows` cannot grow.
    void moveFrontTo(CSVRowArray &rows, qsizetype count);
    // Drops the rows and the list's memory.
    void clear();

private:
    // Throws std::bad_alloc when no memory can be had.
    void grow();

    CSVRow **m_rows = nullptr;
    qsizetype m_moved = 0;
    qsizetype m_size = 0;
    size_t m_capacityBytes = 0;
    bool m_hugePages = false;
};
