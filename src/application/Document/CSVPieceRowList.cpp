/*
 * Keeps raw row pointers in an anonymous mapping that doubles with mremap as appends fill it; each
 * pointer carries the reference that append took from its CSVRowPointer. Rows leave from the front
 * by advancing m_moved, so the slots before m_moved hold references already handed on. Only the
 * slots from m_moved to m_size are dropped by clear. Slots past m_size stay poisoned, and append
 * unpoisons one slot just before writing it.
 */
#include "tabwright/application/Document/CSVPieceRowList.h"

#include "tabwright/platform/AddressSpaceReserve.h"
#include "tabwright/platform/CheckedReserve.h"
#include "tabwright/platform/HugePages.h"

#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

using namespace tabwright;

CSVPieceRowList::CSVPieceRowList(CSVPieceRowList &&other) noexcept
    : m_rows(std::exchange(other.m_rows, nullptr))
    , m_moved(std::exchange(other.m_moved, 0))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacityBytes(std::exchange(other.m_capacityBytes, 0))
    , m_hugePages(other.m_hugePages)
{
}

CSVPieceRowList &CSVPieceRowList::operator=(CSVPieceRowList &&other) noexcept
{
    if (this != &other) {
        // Drops this list's own remaining references and unmaps its memory before taking over the
        // other's, so neither is leaked.
        clear();
        m_rows = std::exchange(other.m_rows, nullptr);
        m_moved = std::exchange(other.m_moved, 0);
        m_size = std::exchange(other.m_size, 0);
        m_capacityBytes = std::exchange(other.m_capacityBytes, 0);
        m_hugePages = other.m_hugePages;
    }
    return *this;
}

void CSVPieceRowList::grow()
{
    // Ordinary pages unless asked otherwise: only what the rows fill is
    // resident.
    const size_t firstBytes = m_hugePages ? HugePages::kPageBytes : size_t(64) << 10;
    // Starts at 64 KiB, or one huge page, then doubles: with 8-byte pointers the first 64 KiB
    // holds 8192 rows, and the next grow maps 128 KiB.
    const size_t bytes = m_capacityBytes == 0 ? firstBytes : 2 * m_capacityBytes;
    // Only the bytes added are checked; the old range is already reserved.
    AddressSpaceReserve::check(bytes - m_capacityBytes);
    // The marks stay with the addresses, not the pages that move.
    CSVArenaPoisoning::unpoison(m_rows, m_capacityBytes);
    void *grown = m_rows ? mremap(m_rows, m_capacityBytes, bytes, MREMAP_MAYMOVE)
                         : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) {
        // A failed mremap leaves the old mapping in place, so the unused tail is poisoned again as
        // it was and the list stays usable.
        CSVArenaPoisoning::poison(m_rows + m_size, m_capacityBytes - size_t(m_size) * sizeof(CSVRow *));
        throw std::bad_alloc();
    }
    m_rows = static_cast<CSVRow **>(grown);
    m_capacityBytes = bytes;
    if (m_hugePages)
        madvise(grown, bytes, MADV_HUGEPAGE);
    // From m_size to the new end, so that the slots the old mapping had left unpoisoned are marked
    // again too.
    CSVArenaPoisoning::poison(m_rows + m_size, m_capacityBytes - size_t(m_size) * sizeof(CSVRow *));
}

void CSVPieceRowList::moveFrontTo(CSVRowArray &rows, qsizetype count)
{
    Q_ASSERT(count >= 0 && count <= size());
    if (count == 0)
        return;   // a list that never held a row has no memory to copy from
    // Reserving first means a failure throws before any pointer is copied or m_moved changes.
    CheckedReserve::reserve(rows, rows.size() + count);
    // The pointers go over in one copy: each one's reference moves with it,
    // onto a slot that holds none.
    static_assert(sizeof(CSVRowPointer) == sizeof(CSVRow *) && QTypeInfo<CSVRowPointer>::isRelocatable);
    const qsizetype at = rows.size();
    rows.resize(at + count);
    std::memcpy(static_cast<void *>(rows.data() + at), m_rows + m_moved, size_t(count) * sizeof(CSVRow *));
    // The references now belong to `rows`, so clear must not drop these slots.
    m_moved += count;
}

void CSVPieceRowList::clear()
{
    // Adopting without adding a reference makes each temporary release exactly the reference that
    // append took.
    for (qsizetype i = m_moved; i < m_size; ++i)
        const CSVRowPointer dropped(m_rows[i], QAdoptSharedDataTag{});
    if (m_rows) {
        CSVArenaPoisoning::unpoison(m_rows, m_capacityBytes);
        munmap(m_rows, m_capacityBytes);
    }
    m_rows = nullptr;
    m_moved = 0;
    m_size = 0;
    m_capacityBytes = 0;
}
