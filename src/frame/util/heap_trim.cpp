#include "util/heap_trim.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapTrim {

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
