#include "platform/platform.h"

#include "build_settings.h"

#include <QByteArray>
#include <QSysInfo>

namespace {
// The desktop build's package name; the Windows program file's InternalName carries the same.
constexpr const char* kPackageName = "com.orvane.desktop";
} // namespace

namespace Platform {

std::string machineId() {
    return QSysInfo::machineUniqueId().toStdString();
}

std::optional<PackageInfo> packageInfo() {
    return PackageInfo{kPackageName, versionWithoutBuild(BuildSettings::appVersion)};
}

// Here the box file, readable by its owner only, is what guards a secret.
bool protectsSecrets() {
    return false;
}

std::optional<std::string> protectSecret(const std::string& secret) {
    return secret;
}

std::optional<std::string> unprotectSecret(const std::string& sealed) {
    return sealed;
}

} // namespace Platform
