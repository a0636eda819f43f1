#include "util/heap_trim.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapTrim {

void configureAllocator() {
#if defined(__GLIBC__)
    // The threads share two heaps rather than one each. Where large blocks go is left to the
    // allocator: a fixed bound of 128 KiB mapped each of the network's decompression buffers
    // (256 KiB each, a few KiB used) on its own, and every one read was unmapped again on the
    // interface thread, a flush of every core's address cache each, tens of milliseconds a reply.
    mallopt(M_ARENA_MAX, 2);
    // Small blocks are merged with their free neighbours as they are freed rather than kept in
    // lists of their own. Some reply workers share the interface thread's heap: the tens of
    // thousands of blocks of a large reply they freed used to wait in those lists, and the
    // interface thread's next larger allocation merged them all at once, holding it for 3 to
    // 10 ms in the middle of a scroll.
    mallopt(M_MXFAST, 0);
#endif
}

void soon() {
#if defined(__GLIBC__)
    // A page's widgets, lists and pictures leave holes in the heaps that later allocations only
    // partly fill, and the allocator returns only the free space at a heap's top by itself:
    // after a closed page or a tab change the free pages inside are handed back as well.
    static bool pending = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (pending || !app)
        return;
    pending = true;
    QTimer::singleShot(kDelayMs, app, [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

} // namespace HeapTrim
