#pragma once

#include <QString>

#include <mpv/client.h>
#include <mpv/render_gl.h>

/// The functions of libmpv the player calls, resolved from the library the first time a video is
/// opened. The program does not link libmpv, so neither it nor the decoders it pulls in are
/// loaded before the first play.
struct MpvApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_report_swap) render_context_report_swap = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback =
        nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;

    /// The table, loading libmpv on the first call; null when the library or one of its
    /// functions is missing. Interface thread only.
    static const MpvApi* get();
    /// Whether libmpv has been loaded in this process.
    static bool loaded();
    /// The library `get` loads from now on (a name or a path); players made before keep the
    /// table they have. Tests use it to stand for a machine without libmpv.
    static void setLibraryName(const QString& name);
};
