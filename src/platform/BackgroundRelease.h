// Lets go of a large value on the work pool (WorkPool.h) instead of the calling
// thread: freeing the ten million rows of a cancelled read or of contents a
// re-read replaces takes the better part of a second, which the window would
// otherwise stand still for. The value must be safe to destroy on another
// thread (shared data counted atomically, no thread-bound objects).
#pragma once

#include "tabwright/platform/WorkPool.h"

#include <memory>
#include <utility>

namespace tabwright {

namespace BackgroundRelease {

template<typename T>
void release(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    try {
        WorkPool::instance()->start([held = std::move(held)]() mutable { held.reset(); });
    } catch (...) {
        // No task to be had: the value goes here, with the last copy of `held`.
    }
}

} // namespace BackgroundRelease

} // namespace tabwright
