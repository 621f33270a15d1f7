#include "tabwright/application/Document/CSVPieceRowList.h"

#include "tabwright/platform/AddressSpaceReserve.h"
#include "tabwright/platform/CheckedReserve.h"

#include <new>
#include <utility>

#include <sys/mman.h>

CSVPieceRowList::CSVPieceRowList(CSVPieceRowList &&other) noexcept
    : m_rows(std::exchange(other.m_rows, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacityBytes(std::exchange(other.m_capacityBytes, 0))
{
}

CSVPieceRowList &CSVPieceRowList::operator=(CSVPieceRowList &&other) noexcept
{
    if (this != &other) {
        clear();
        m_rows = std::exchange(other.m_rows, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacityBytes = std::exchange(other.m_capacityBytes, 0);
    }
    return *this;
}

void CSVPieceRowList::grow()
{
    // Ordinary pages, not huge ones: only what the rows fill is resident.
    constexpr size_t kFirstBytes = size_t(64) << 10;
    const size_t bytes = m_capacityBytes == 0 ? kFirstBytes : 2 * m_capacityBytes;
    AddressSpaceReserve::check(bytes - m_capacityBytes);
    // The marks stay with the addresses, not the pages that move.
    CSVArenaPoisoning::unpoison(m_rows, m_capacityBytes);
    void *grown = m_rows ? mremap(m_rows, m_capacityBytes, bytes, MREMAP_MAYMOVE)
                         : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) {
        CSVArenaPoisoning::poison(m_rows + m_size, m_capacityBytes - size_t(m_size) * sizeof(CSVRow *));
        throw std::bad_alloc();
    }
    m_rows = static_cast<CSVRow **>(grown);
    m_capacityBytes = bytes;
    CSVArenaPoisoning::poison(m_rows + m_size, m_capacityBytes - size_t(m_size) * sizeof(CSVRow *));
}

void CSVPieceRowList::moveTo(CSVRowArray &rows)
{
    CheckedReserve::reserve(rows, rows.size() + m_size);
    for (qsizetype i = 0; i < m_size; ++i)
        rows.append(CSVRowPointer(m_rows[i], QAdoptSharedDataTag{}));
    m_size = 0;
    clear();
}

void CSVPieceRowList::clear()
{
    for (qsizetype i = 0; i < m_size; ++i)
        const CSVRowPointer dropped(m_rows[i], QAdoptSharedDataTag{});
    if (m_rows) {
        CSVArenaPoisoning::unpoison(m_rows, m_capacityBytes);
        munmap(m_rows, m_capacityBytes);
    }
    m_rows = nullptr;
    m_size = 0;
    m_capacityBytes = 0;
}
