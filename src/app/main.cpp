#include "base/app_startup.h"
#include "core_calls.h"
#include "debug_hooks.h"
#include "page_registry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    registerPages();
    connectCoreCalls();
    installDebugHooks(app);
    return AppStartup::run(app);
}
