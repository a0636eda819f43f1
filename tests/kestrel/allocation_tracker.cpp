/*
 * Counts the heap blocks allocated between start() and stop() that are still alive, by replacing
 * the global operator new and delete with versions over malloc and free. A delete takes its block
 * off the table even after stop().
 */
#include "allocation_tracker.h"

#include <cstdlib>
#include <new>

namespace {

// A fixed table: the tracker itself must not allocate.
constexpr size_t kCapacity = 4096;
void* tracked[kCapacity];
size_t trackedCount = 0;
bool tracking = false;
bool overflowed = false;

void* allocate(size_t size) {
    // malloc(0) may return null, which would look like a failure, so zero asks for one byte.
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    if (tracking) {
        if (trackedCount < kCapacity) {
            tracked[trackedCount++] = pointer;
        } else {
            overflowed = true;
        }
    }
    return pointer;
}

void release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    for (size_t i = 0; i < trackedCount; ++i) {
        if (tracked[i] == pointer) {
            // Order is irrelevant, so the last entry fills the gap.
            tracked[i] = tracked[--trackedCount];
            break;
        }
    }
    std::free(pointer);
}

} // namespace

namespace allocation_tracker {

void start() {
    trackedCount = 0;
    overflowed = false;
    tracking = true;
}

void stop() {
    tracking = false;
}

size_t live() {
    // Once a block went unrecorded the count is unknown; 4097 reports it as too many.
    return overflowed ? kCapacity + 1 : trackedCount;
}

} // namespace allocation_tracker

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    release(pointer);
}
