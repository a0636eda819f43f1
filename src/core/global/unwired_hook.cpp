#include "global/unwired_hook.h"

#include <QtGlobal>

void failUnwiredHook(const char* name) {
#ifdef QT_NO_DEBUG
    // Only a build for the tests can be made strict by its environment.
#ifdef VEXA_TEST_SWITCHES
    const bool strict = qEnvironmentVariableIntValue("VEXA_STRICT_HOOKS") != 0;
#else
    const bool strict = false;
#endif
    if (!strict) {
        qCritical("hook called before it was wired: %s", name);
        return;
    }
#endif
    qFatal("hook called before it was wired: %s", name);
}
