/*
 * Keeps a growable byte buffer in one of two forms: below one huge page a heap block grown with
 * realloc, from there an anonymous mapping rounded up to whole huge pages and grown with mremap.
 * reserve() picks the form and moves contents across when the heap block gives way to a mapping.
 * Growth of 8 MiB or more is faulted in ahead by populate() on up to four threads. In sanitizer
 * builds, setUsedBytes() and markMappedTail() keep the mapped bytes past m_used poisoned.
 */
#include "tabwright/application/Document/CSVBulkMemory.h"

#include "tabwright/platform/AddressSpaceReserve.h"
#include "tabwright/platform/HugePages.h"
#include "tabwright/application/Document/CSVArenaPoisoning.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

#include <QThread>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

using namespace tabwright;

#ifndef MADV_POPULATE_WRITE
// Supplies the flag's number where the system headers lack the name.
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kHugePage = HugePages::kPageBytes;
// From this size on, memory is mapped with huge pages.
constexpr size_t kMappedFrom = kHugePage;
// Growth by this much or more is faulted in ahead, from several threads.
constexpr size_t kPopulatedFrom = size_t(8) << 20;

size_t roundedToHugePages(size_t bytes)
{
    // The mask only works because kHugePage is a power of two; a size one byte past a whole number
    // of pages takes a further whole page.
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

CSVBulkMemory::CSVBulkMemory(CSVBulkMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_used(std::exchange(other.m_used, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

CSVBulkMemory &CSVBulkMemory::operator=(CSVBulkMemory &&other) noexcept
{
    // Without this check, a self-move would release the memory and then take back the nulls it
    // left.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_used = std::exchange(other.m_used, 0);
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
    // m_mapped alone decides between munmap and free, so it must always match how m_data was
    // obtained.
    if (m_mapped) {
        // A later mapping at this address must not inherit the marks.
        CSVArenaPoisoning::unpoison(m_data, m_capacity);
        munmap(m_data, m_capacity);
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_capacity = 0;
    m_used = 0;
    m_mapped = false;
}

void CSVBulkMemory::setUsedBytes(size_t used)
{
    used = std::min(used, m_capacity);
    if (m_mapped) {
        char *data = static_cast<char *>(m_data);
        // Heap blocks carry no marks: the sanitizer watches those itself.
        if (used > m_used)
            CSVArenaPoisoning::unpoison(data + m_used, used - m_used);
        else
            CSVArenaPoisoning::poison(data + used, m_used - used);
    }
    m_used = used;
}

void CSVBulkMemory::markMappedTail()
{
    CSVArenaPoisoning::poison(static_cast<char *>(m_data) + m_used, m_capacity - m_used);
}

void CSVBulkMemory::reserve(size_t bytes, size_t used)
{
    // Capacity never shrinks.
    if (bytes <= m_capacity)
        return;
    AddressSpaceReserve::check(bytes - m_capacity);
    // realloc keeps the whole old block; if it fails, the old block stays owned.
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
        // The marks stay with the addresses, not the pages that move.
        CSVArenaPoisoning::unpoison(m_data, m_capacity);
        // When mremap fails the old mapping stays, so its tail is poisoned again before the throw.
        grown = mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            markMappedTail();
    } else {
        grown = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // The heap block is freed only after the mapping succeeds, so a failure leaves it intact.
        if (grown != MAP_FAILED && used > 0)
            std::memcpy(grown, m_data, used);
    }
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    madvise(grown, capacity, MADV_HUGEPAGE);
    // Only pages past the old mapping are new; coming from the heap, every page is. Growing a 16
    // MiB mapping to 32 MiB populates 16 MiB.
    const size_t fresh = m_mapped ? m_capacity : 0;
    if (capacity - fresh >= kPopulatedFrom)
        populate(static_cast<char *>(grown) + fresh, capacity - fresh);
    if (!m_mapped)
        std::free(m_data);
    m_data = grown;
    m_capacity = capacity;
    m_mapped = true;
    markMappedTail();
}

void CSVBulkMemory::populate(void *memory, size_t bytes)
{
    const size_t threads = std::clamp<size_t>(size_t(QThread::idealThreadCount()), 1, 4);
    // Each slice is rounded up to whole huge pages, so there may be fewer slices than threads.
    const size_t perThread = ((bytes / threads) + kHugePage - 1) & ~(kHugePage - 1);
    std::vector<std::thread> workers;
    for (size_t first = 0; first < bytes; first += perThread) {
        char *slice = static_cast<char *>(memory) + first;
        const size_t length = std::min(perThread, bytes - first);
        // Captured by value: each thread runs after its loop turn is over.
        const auto fill = [=] { madvise(slice, length, MADV_POPULATE_WRITE); };
        try {
            workers.emplace_back(fill);
        } catch (const std::system_error &) {
            fill(); // no thread to be had: this one does it
        }
    }
    // Joining before returning means every page is in once reserve() returns.
    for (std::thread &worker : workers)
        worker.join();
}
