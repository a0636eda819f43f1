#include "host/client/plugin_registrar_manager.h"

namespace desktop_host {

namespace {

bool released = false;

} // namespace

PluginRegistrarManager& PluginRegistrarManager::getInstance() {
    // Registrars still in the table when the library is unloaded (or the process exits) are left
    // alone: tearing them down then could call into an engine that is already gone. The host's
    // destruction reports are what free them. An empty table is freed with the library, so that
    // a host which unloads and loads the plug-in again does not lose it each time.
    static PluginRegistrarManager* instance = new PluginRegistrarManager();
    static const struct Release {
        ~Release() {
            if (instance->registrars_.empty()) {
                delete instance;
                instance = nullptr;
                released = true;
            }
        }
    } release;
    return *instance;
}

PluginRegistrar* PluginRegistrarManager::getRegistrar(DesktopHostPluginRegistrarRef registrar) {
    if (registrar == nullptr) {
        return nullptr;
    }
    auto it = registrars_.find(registrar);
    if (it != registrars_.end()) {
        return it->second.get();
    }
    auto created = std::make_unique<PluginRegistrar>(registrar);
    PluginRegistrar* result = created.get();
    registrars_.emplace(registrar, std::move(created));
    DesktopHostPluginRegistrarSetDestructionHandler(registrar,
                                                    &PluginRegistrarManager::onRegistrarDestroyed);
    return result;
}

void PluginRegistrarManager::onRegistrarDestroyed(DesktopHostPluginRegistrarRef registrar) {
    if (released) {
        return;
    }
    auto& registrars = getInstance().registrars_;
    auto it = registrars.find(registrar);
    if (it == registrars.end()) {
        return;
    }
    // Out of the table before it is destroyed, so that nothing its plug-ins do on the way out
    // finds it there.
    std::unique_ptr<PluginRegistrar> dropped = std::move(it->second);
    registrars.erase(it);
}

} // namespace desktop_host
