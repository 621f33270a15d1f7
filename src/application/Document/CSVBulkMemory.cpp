#include "CSVBulkMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// From this size on, memory is mapped with huge pages.
constexpr size_t kMappedFrom = kHugePage;

size_t roundedToHugePages(size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

CSVBulkMemory::CSVBulkMemory(CSVBulkMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

CSVBulkMemory &CSVBulkMemory::operator=(CSVBulkMemory &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

CSVBulkMemory::~CSVBulkMemory()
{
    release();
}

void CSVBulkMemory::release()
{
    if (m_mapped)
        munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

void CSVBulkMemory::reserve(size_t bytes, size_t used)
{
    if (bytes <= m_capacity)
        return;
    if (bytes < kMappedFrom) {
        void *grown = std::realloc(m_data, bytes);
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
        m_capacity = bytes;
        return;
    }
    const size_t capacity = roundedToHugePages(bytes);
    void *grown = MAP_FAILED;
    if (m_mapped) {
        grown = mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
    } else {
        grown = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown != MAP_FAILED && used > 0)
            std::memcpy(grown, m_data, used);
    }
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    madvise(grown, capacity, MADV_HUGEPAGE);
    if (!m_mapped)
        std::free(m_data);
    m_data = grown;
    m_capacity = capacity;
    m_mapped = true;
}
