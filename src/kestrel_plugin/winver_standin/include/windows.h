// On systems other than Windows: the part of the Windows headers that version verification uses,
// backed by the stand-in library, whose reported version a test sets.
#ifndef KESTREL_WINVER_STANDIN_WINDOWS_H
#define KESTREL_WINVER_STANDIN_WINDOWS_H

#include <stdint.h>

#define WINVER_STANDIN_EXPORT __attribute__((visibility("default")))
#define WINAPI

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int BOOL;
// Sixteen bits as on Windows, where wchar_t is often wider on other systems; the record's size
// depends on it.
typedef uint16_t WCHAR;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORDLONG;

#define FALSE 0
#define TRUE 1

// Five DWORDs (20 bytes), 128 WCHARs (256), three WORDs (6) and two BYTEs (2) make 284 bytes
// without padding, the size that the plug-in asserts.
typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

// Bit n of a type mask has its condition in bits 3n to 3n+2 of the condition mask:
// VER_SERVICEPACKMAJOR is bit 5, so its condition is shifted by 15.
#define VER_MINORVERSION 0x0000001
#define VER_MAJORVERSION 0x0000002
#define VER_BUILDNUMBER 0x0000004
#define VER_PLATFORMID 0x0000008
#define VER_SERVICEPACKMINOR 0x0000010
#define VER_SERVICEPACKMAJOR 0x0000020
#define VER_SUITENAME 0x0000040
#define VER_PRODUCT_TYPE 0x0000080

// Conditions fit in three bits, and 0 stands for none. VER_GREATER_EQUAL for the major version
// gives 3 << 3, or 0x18.
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5

#if defined(__cplusplus)
extern "C" {
#endif

WINVER_STANDIN_EXPORT ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask,
                                                           BYTE Condition);

WINVER_STANDIN_EXPORT BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation,
                                                     DWORD dwTypeMask, DWORDLONG dwlConditionMask);

#if defined(__cplusplus)
}
#endif

#endif
