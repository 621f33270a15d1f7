/*
 * Asks the kernel to back a buffer's huge-page-aligned middle with huge pages; off Linux it does
 * nothing.
 */
#include "tabwright/platform/HugePages.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>

namespace tabwright {
#endif

namespace HugePages {

void adviseInside([[maybe_unused]] void *data, [[maybe_unused]] size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr quintptr kHugePage = kPageBytes;
    if (bytes < 2 * kHugePage)
        return;
    // Start rounds up and end rounds down, so data at 1 MiB with 5 MiB of bytes advises 2 to 6
    // MiB.
    const quintptr start = (quintptr(data) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#endif
}

} // namespace HugePages

} // namespace tabwright
