#include "base/app_startup.h"
#include "debug_hooks.h"
#include "page_registry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    registerPages();
    installDebugHooks(app);
    return AppStartup::run(app);
}
