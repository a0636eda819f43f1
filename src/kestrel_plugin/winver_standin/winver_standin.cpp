// Follows the documented behaviour of the two calls for the fields the stand-in knows: the
// condition mask holds three bits per field; major, minor and service-pack numbers compare as one
// version, under the condition of the most significant field asked for.
#include "winver_standin.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

struct Version {
    DWORD major = 10;
    DWORD minor = 0;
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;
};

Version reported;
std::vector<WinverStandinCall> calls;

// Type bits, most significant field first, and where each keeps its condition in the mask.
struct Field {
    DWORD bit;
    int slot;
};
constexpr std::array<Field, 4> kVersionFields{{
    {VER_MAJORVERSION, 1},
    {VER_MINORVERSION, 0},
    {VER_SERVICEPACKMAJOR, 5},
    {VER_SERVICEPACKMINOR, 4},
}};

// The slot of each type bit, in the order the real call tests them when several bits are set.
constexpr std::array<Field, 8> kAllFields{{
    {VER_PRODUCT_TYPE, 7},
    {VER_SUITENAME, 6},
    {VER_SERVICEPACKMAJOR, 5},
    {VER_SERVICEPACKMINOR, 4},
    {VER_PLATFORMID, 3},
    {VER_BUILDNUMBER, 2},
    {VER_MAJORVERSION, 1},
    {VER_MINORVERSION, 0},
}};

int compare(DWORD have, DWORD want) {
    return have < want ? -1 : (have > want ? 1 : 0);
}

BOOL verify(const OSVERSIONINFOEXW& info, DWORD typeMask, DWORDLONG conditionMask) {
    const DWORD known =
        VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
    if (typeMask == 0 || (typeMask & ~known) != 0) {
        return FALSE;
    }
    const std::array<DWORD, 4> have{reported.major, reported.minor, reported.servicePackMajor,
                                    reported.servicePackMinor};
    const std::array<DWORD, 4> want{info.dwMajorVersion, info.dwMinorVersion,
                                    info.wServicePackMajor, info.wServicePackMinor};
    int condition = 0;
    int order = 0;
    for (size_t i = 0; i < kVersionFields.size(); ++i) {
        if ((typeMask & kVersionFields[i].bit) == 0) {
            continue;
        }
        if (condition == 0) {
            condition = static_cast<int>((conditionMask >> (3 * kVersionFields[i].slot)) & 7);
        }
        if (order == 0) {
            order = compare(have[i], want[i]);
        }
    }
    switch (condition) {
    case VER_EQUAL:
        return order == 0;
    case VER_GREATER:
        return order > 0;
    case VER_GREATER_EQUAL:
        return order >= 0;
    case VER_LESS:
        return order < 0;
    case VER_LESS_EQUAL:
        return order <= 0;
    default:
        return FALSE;
    }
}

} // namespace

extern "C" {

ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
    const ULONGLONG condition = Condition & 7;
    if (condition == 0) {
        return ConditionMask;
    }
    for (const Field& field : kAllFields) {
        if ((TypeMask & field.bit) != 0) {
            return ConditionMask | (condition << (3 * field.slot));
        }
    }
    return ConditionMask;
}

BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                               DWORDLONG dwlConditionMask) {
    if (lpVersionInformation == nullptr) {
        return FALSE;
    }
    WinverStandinCall call;
    std::memcpy(&call.info, lpVersionInformation, sizeof call.info);
    call.typeMask = dwTypeMask;
    call.conditionMask = dwlConditionMask;
    call.answer = lpVersionInformation->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)
                      ? verify(*lpVersionInformation, dwTypeMask, dwlConditionMask)
                      : FALSE;
    calls.push_back(call);
    return call.answer;
}

void WinverStandinSetVersion(DWORD major, DWORD minor, WORD servicePackMajor) {
    reported = Version{major, minor, servicePackMajor, 0};
}

size_t WinverStandinCallCount(void) {
    return calls.size();
}

BOOL WinverStandinCallAt(size_t index, WinverStandinCall* call) {
    if (index >= calls.size() || call == nullptr) {
        return FALSE;
    }
    *call = calls[index];
    return TRUE;
}

void WinverStandinClearCalls(void) {
    calls.clear();
}

} // extern "C"
