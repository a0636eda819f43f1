#include "debug_hooks.h"
#include "page/app_startup.h"
#include "program_wiring.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    wireProgram();
    installDebugHooks(app);
    return AppStartup::run(app);
}
