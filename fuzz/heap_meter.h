// The heap a fuzz target's code takes at its peak, from the sanitizer's allocation hooks: install
// the hooks once at start, then `start()` before the code and `stop()` after it.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstddef>

namespace HeapMeter {

inline bool metering = false;
inline std::size_t inUse = 0;
inline std::size_t peak = 0;

inline void onMalloc(const volatile void*, std::size_t size) {
    if (!metering)
        return;
    inUse += size;
    if (inUse > peak)
        peak = inUse;
}

inline void onFree(const volatile void* pointer) {
    if (!metering || pointer == nullptr)
        return;
    const std::size_t size = __sanitizer_get_allocated_size(const_cast<const void*>(pointer));
    inUse = size > inUse ? 0 : inUse - size;
}

inline void install() {
    __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
}

inline void start() {
    inUse = 0;
    peak = 0;
    metering = true;
}

/// The peak since `start()`.
inline std::size_t stop() {
    metering = false;
    return peak;
}

} // namespace HeapMeter
