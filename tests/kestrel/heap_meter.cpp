/*
 * Routes the global operators new and delete through one allocate/release pair that keeps a
 * running total of live bytes and its high-water mark. start() makes the current total the
 * baseline for both, and peak() returns how far the mark has climbed above it since.
 */
#include "heap_meter.h"

#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, so that a plain delete knows what it frees.
constexpr size_t kHeader = alignof(std::max_align_t);

size_t inUse = 0;
size_t base = 0;
size_t highest = 0;

void* allocate(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<size_t*>(block) = size;
    inUse += size;
    if (inUse > highest) {
        highest = inUse;
    }
    // The header is as long as the strictest fundamental alignment, so the address after it stays
    // as well aligned as malloc's own.
    return block + kHeader;
}

void release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    inUse -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

} // namespace

namespace heap_meter {

void start() {
    // With 100 bytes live here, allocating 40, freeing them and allocating 30 gives a peak of 40:
    // highest restarts at 100 and reaches 140.
    base = inUse;
    highest = inUse;
}

size_t peak() {
    return highest - base;
}

} // namespace heap_meter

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
