// Test controls of the version-verification stand-in.
#ifndef KESTREL_WINVER_STANDIN_H
#define KESTREL_WINVER_STANDIN_H

#include <stddef.h>

#include "windows.h"

#if defined(__cplusplus)
extern "C" {
#endif

// What one VerifyVersionInfoW call was given, and what it answered.
typedef struct {
    OSVERSIONINFOEXW info;
    DWORD typeMask;
    DWORDLONG conditionMask;
    BOOL answer;
} WinverStandinCall;

// The version that VerifyVersionInfoW compares against; 10.0 with no service pack at first.
WINVER_STANDIN_EXPORT void WinverStandinSetVersion(DWORD major, DWORD minor, WORD servicePackMajor);

WINVER_STANDIN_EXPORT size_t WinverStandinCallCount(void);
// FALSE when there is no such call.
WINVER_STANDIN_EXPORT BOOL WinverStandinCallAt(size_t index, WinverStandinCall* call);
WINVER_STANDIN_EXPORT void WinverStandinClearCalls(void);

#if defined(__cplusplus)
}
#endif

#endif
