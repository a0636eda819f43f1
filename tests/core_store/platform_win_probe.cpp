// Links every function of the Windows platform layer into one program.
#include "platform/platform.h"

#include <cstdio>

int main() {
    const std::string id = Platform::machineId();
    const auto info = Platform::packageInfo();
    const auto sealed = Platform::protectSecret("probe");
    // Opening needs a sealed value; without one the round trip prints 0.
    const auto opened = sealed ? Platform::unprotectSecret(*sealed) : std::nullopt;
    std::printf("machine id %zu bytes, package %s %s, protects %d, round trip %d\n", id.size(),
                info ? info->name.c_str() : "-", info ? info->version.c_str() : "-",
                int(Platform::protectsSecrets()), int(opened && *opened == "probe"));
    // Exits with 0 whatever the calls returned, since the results are printed and not checked.
    return 0;
}
