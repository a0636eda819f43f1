#pragma once

/// Reports a hook called before the program wired it: a fault of the program's set-up, so a
/// debug build and the tests (VEXA_STRICT_HOOKS=1) stop at once; a release build logs it.
void failUnwiredHook(const char* name);
