// Fresh memory costs mostly its page faults: a large buffer asks for huge
// pages, a fraction of the faults. Only the whole huge pages inside the
// buffer are advised, so nothing around it is touched.
#pragma once

#include <cstddef>

namespace tabwright {

namespace HugePages {

// The size of a huge page on the processors the application runs on.
inline constexpr size_t kPageBytes = size_t(2) << 20;

void adviseInside(void *data, size_t bytes);

} // namespace HugePages

} // namespace tabwright
