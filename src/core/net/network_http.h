#pragma once

#include "model/json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/// The one way the program speaks the server's JSON interface.
class NetworkHttp {
public:
    /// A reply body after the response interceptor (deciphered envelope), or nullopt on any
    /// failure: no connection, a time-out, a status of 500 or more, a body that is not JSON.
    using ReplyCallback = std::function<void(std::optional<Json> body)>;

    /// Posts `data` (a map of the call's own keys, or null) to the current line followed by
    /// `path`. `done` runs on the interface thread, and never after `context` is destroyed.
    static void post(const QString& path, const Json& data, QObject* context, ReplyCallback done);
};
