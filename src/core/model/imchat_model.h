#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// The service-chat access of a user: its token, cipher values, image base and line.
struct ImChatModel {
    QString token;
    QString via;
    QString key;
    QString iv;
    QString img_base;
    QString line;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<ImChatModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
