/*
 * Keeps one table of hooks, built on first use, which resetHooks overwrites in place.
 */
#include "util/utils_hooks.h"

Q_LOGGING_CATEGORY(lcFrameUtils, "vexa.frame.utils")

namespace Utils {

UtilsHooks& hooks() {
    static UtilsHooks shared = UtilsHooks::defaults();
    return shared;
}

void resetHooks() {
    hooks() = UtilsHooks::defaults();
}

} // namespace Utils
