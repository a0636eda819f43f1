#include "global/unwired_hook.h"

#include <QtGlobal>

void failUnwiredHook(const char* name) {
#ifdef QT_NO_DEBUG
    if (qEnvironmentVariableIntValue("VEXA_STRICT_HOOKS") == 0) {
        qCritical("hook called before it was wired: %s", name);
        return;
    }
#endif
    qFatal("hook called before it was wired: %s", name);
}
