#include "player/mpv_api.h"

#include "player/mpv_player.h"

#include <QLibrary>

#include <memory>
#include <vector>

namespace {

struct LoadState {
    QString name = QStringLiteral("mpv");
    bool tried = false;
    std::unique_ptr<MpvApi> api;
    // Tables of earlier names, kept because players made with them still call through them.
    std::vector<std::unique_ptr<MpvApi>> retired;
};

LoadState& state() {
    static LoadState s;
    return s;
}

// The libraries loaded, kept for the run: libmpv's threads may outlive any one player. Held from a
// pointer that is never destroyed, so that the leak checker sees them kept at the end, not lost.
std::vector<QLibrary*>& keptLibraries() {
    static auto* kept = new std::vector<QLibrary*>;
    return *kept;
}

std::unique_ptr<MpvApi> load(const QString& name) {
    auto* library = new QLibrary;
    library->setLoadHints(QLibrary::PreventUnloadHint);
    // The soname of the client API this code is built against first, then the plain name.
    library->setFileNameAndVersion(name, int(MPV_CLIENT_API_VERSION >> 16));
    if (!library->load()) {
        library->setFileName(name);
        if (!library->load()) {
            qCWarning(lcPlayer) << "libmpv could not be loaded:" << library->errorString();
            delete library;
            return nullptr;
        }
    }
    keptLibraries().push_back(library);
    auto api = std::make_unique<MpvApi>();
    bool complete = true;
    const auto resolve = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library->resolve(symbol));
        if (!slot) {
            qCWarning(lcPlayer) << "libmpv lacks" << symbol;
            complete = false;
        }
    };
    resolve(api->create, "mpv_create");
    resolve(api->initialize, "mpv_initialize");
    resolve(api->terminate_destroy, "mpv_terminate_destroy");
    resolve(api->set_option_string, "mpv_set_option_string");
    resolve(api->set_property, "mpv_set_property");
    resolve(api->set_property_string, "mpv_set_property_string");
    resolve(api->get_property, "mpv_get_property");
    resolve(api->observe_property, "mpv_observe_property");
    resolve(api->command_async, "mpv_command_async");
    resolve(api->wait_event, "mpv_wait_event");
    resolve(api->set_wakeup_callback, "mpv_set_wakeup_callback");
    resolve(api->error_string, "mpv_error_string");
    resolve(api->render_context_create, "mpv_render_context_create");
    resolve(api->render_context_free, "mpv_render_context_free");
    resolve(api->render_context_render, "mpv_render_context_render");
    resolve(api->render_context_report_swap, "mpv_render_context_report_swap");
    resolve(api->render_context_set_update_callback, "mpv_render_context_set_update_callback");
    resolve(api->render_context_update, "mpv_render_context_update");
    if (!complete)
        return nullptr;
    return api;
}

} // namespace

const MpvApi* MpvApi::get() {
    LoadState& s = state();
    if (!s.tried) {
        s.tried = true;
        s.api = load(s.name);
    }
    return s.api.get();
}

bool MpvApi::loaded() {
    const LoadState& s = state();
    return s.api != nullptr || !s.retired.empty();
}

void MpvApi::setLibraryName(const QString& name) {
    LoadState& s = state();
    if (name == s.name)
        return;
    if (s.api)
        s.retired.push_back(std::move(s.api));
    s.name = name;
    s.tried = false;
}
