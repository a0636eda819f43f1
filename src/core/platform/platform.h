#pragma once

// Plain C++ on purpose: the Windows side is built with the Win32 API alone.
#include <optional>
#include <string>

/// What the program asks of the operating system. Texts are UTF-8.
namespace Platform {

/// The running program's package name and version.
struct PackageInfo {
    std::string name;
    std::string version;
};

/// The machine's identifier; empty when the system has none.
std::string machineId();

/// The running program's package name and version; nullopt when the system cannot tell them.
std::optional<PackageInfo> packageInfo();

/// True when `protectSecret` really binds a secret to the user; false where it is the identity.
bool protectsSecrets();

/// `secret` sealed so that only the current user can open it; nullopt on failure.
std::optional<std::string> protectSecret(const std::string& secret);

/// The secret `protectSecret` sealed; nullopt when `sealed` was not sealed for this user.
std::optional<std::string> unprotectSecret(const std::string& sealed);

/// A version up to any "+" (build metadata is not part of the version the server compares).
inline std::string versionWithoutBuild(const std::string& version) {
    return version.substr(0, version.find('+'));
}

} // namespace Platform
