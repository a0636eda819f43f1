#include "debug_hooks.h"
#include "program_wiring.h"
#include "shell/app_startup.h"

#include <QApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Decoded pictures and reply bodies are large and short-lived: blocks of 128 KiB and more are
    // mapped on their own and go back to the system when freed (left to itself the allocator
    // raises that bound as such blocks are freed, and keeps their pages afterwards), and the
    // threads share two heaps rather than one each.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
    QApplication app(argc, argv);
    wireProgram();
    installDebugHooks(app);
    return AppStartup::run(app);
}
