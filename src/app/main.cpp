/*
 * Sets up the allocator ahead of the Qt application, then wires the pages before start-up runs.
 */
#include "debug_hooks.h"
#include "program_wiring.h"
#include "shell/app_startup.h"
#include "util/heap_trim.h"

#include <QApplication>

int main(int argc, char** argv) {
    HeapTrim::configureAllocator();
    QApplication app(argc, argv);
    wireProgram();
    installDebugHooks(app);
    return AppStartup::run(app);
}
