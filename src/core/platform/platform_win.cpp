/*
 * Answers the platform questions through the Win32 API: the machine identifier comes from the
 * registry, the package name and version from the executable's own version resource, and secrets
 * are sealed with the user's data protection key. Wide texts from the system pass through `toUtf8`
 * before they leave. Failures come back as an empty text or nullopt, and no state is kept between
 * calls.
 */
#include "platform/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <cwchar>
#include <limits>
#include <vector>

namespace {

std::string toUtf8(const wchar_t* text, size_t length) {
    // The API takes an `int` length and treats zero as an error, so both cases end here. The first
    // call below measures and the second writes; with an explicit length no terminator is added.
    if (length == 0 || length > size_t(std::numeric_limits<int>::max()))
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring modulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller length proves it complete. The buffer doubles from 260 up to 33280 characters,
        // past the longest path Windows allows, before giving up.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

// One string of the version resource, in the language and code page `translation` names.
std::optional<std::string> versionString(const std::vector<BYTE>& resource, const char* translation,
                                         const char* field) {
    char query[96];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%s\\%s", translation, field);
    std::wstring wideQuery;
    // The query holds ASCII alone, so widening it byte by byte is exact.
    for (const char* c = query; *c; ++c)
        wideQuery += wchar_t(static_cast<unsigned char>(*c));
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(resource.data(), wideQuery.c_str(), &value, &length) || !value ||
        length == 0)
        return std::nullopt;
    // The text lies inside `resource` and is copied before returning. The reported length may
    // count the terminator, so the scan stops at the first zero.
    const auto* text = static_cast<const wchar_t*>(value);
    size_t size = 0;
    while (size < length && text[size] != L'\0')
        ++size;
    return toUtf8(text, size);
}

// Takes over a blob the data protection API allocated: its bytes are copied, wiped and released
// with `LocalFree`, so the caller must not use the blob afterwards.
std::optional<std::string> blobToString(const DATA_BLOB& blob) {
    if (!blob.pbData)
        return std::nullopt;
    std::string out(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return out;
}

bool toBlob(const std::string& bytes, DATA_BLOB* blob) {
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        return false;
    blob->cbData = DWORD(bytes.size());
    // The blob borrows the string's buffer, which must outlive it; the cast is needed because the
    // structure has no const pointer, and the API only reads its input.
    blob->pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return true;
}

} // namespace

namespace Platform {

std::string machineId() {
    HKEY key = nullptr;
    // The 64-bit view is named explicitly so that a 32-bit build reads the same key as a 64-bit
    // one.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\SQMClient", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return {};
    std::string id;
    DWORD size = 0;
    if (RegGetValueW(key, nullptr, L"MachineId", RRF_RT_REG_SZ, nullptr, nullptr, &size) ==
            ERROR_SUCCESS &&
        size > 0) {
        // The size is in bytes: 78 bytes make 39 characters, plus one spare zero.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(buffer.size() * sizeof(wchar_t));
        if (RegGetValueW(key, nullptr, L"MachineId", RRF_RT_REG_SZ, nullptr, buffer.data(),
                         &size) == ERROR_SUCCESS)
            id = toUtf8(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    }
    RegCloseKey(key);
    return id;
}

std::optional<PackageInfo> packageInfo() {
    const std::wstring path = modulePath();
    if (path.empty())
        return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> resource(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, resource.data()))
        return std::nullopt;

    std::vector<std::string> translations;
    struct LangCodePage {
        WORD language;
        WORD codePage;
    };
    void* table = nullptr;
    UINT tableSize = 0;
    if (VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", &table, &tableSize) &&
        table) {
        const auto* entries = static_cast<const LangCodePage*>(table);
        // The table's size is in bytes and an entry takes four, so 8 bytes hold two translations.
        for (UINT i = 0; i < tableSize / sizeof(LangCodePage); ++i) {
            char name[16];
            // Language 0x0409 with code page 0x04b0 becomes "040904b0", the form in which the
            // resource names its string blocks.
            std::snprintf(name, sizeof name, "%04x%04x", unsigned(entries[i].language),
                          unsigned(entries[i].codePage));
            translations.emplace_back(name);
        }
    }
    // U.S. English in Unicode, what resource compilers write when no translation is declared.
    translations.emplace_back("040904b0");

    // Name and version must both come from one translation; the declared ones are tried first, in
    // table order.
    for (const std::string& translation : translations) {
        auto name = versionString(resource, translation.c_str(), "InternalName");
        auto version = versionString(resource, translation.c_str(), "ProductVersion");
        if (name && version)
            return PackageInfo{*name, versionWithoutBuild(*version)};
    }
    return std::nullopt;
}

bool protectsSecrets() {
    return true;
}

// The sealed result is raw bytes that may include zeros, so it cannot be handled as UTF-8 text.
// Forbidding prompts makes the call fail where it would otherwise show a window.
std::optional<std::string> protectSecret(const std::string& secret) {
    DATA_BLOB in{};
    DATA_BLOB out{};
    if (!toBlob(secret, &in))
        return std::nullopt;
    // Without CRYPTPROTECT_LOCAL_MACHINE the seal is bound to the current user.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return blobToString(out);
}

std::optional<std::string> unprotectSecret(const std::string& sealed) {
    DATA_BLOB in{};
    DATA_BLOB out{};
    if (!toBlob(sealed, &in))
        return std::nullopt;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return std::nullopt;
    return blobToString(out);
}

} // namespace Platform
