#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// The latest system notice or service-chat message; a text may be absent altogether.
struct NoticeFeedModel {
    qint64 id = 0;
    std::optional<QString> uuid;
    std::optional<QString> user_ip;
    std::optional<QString> question;
    qint64 message_type = 0;
    /// Any value, as it came.
    Json help_type;
    std::optional<QString> image_1;
    qint64 status = 0;
    qint64 is_read = 0;
    qint64 evaluation = 0;
    std::optional<QString> created_at;
    std::optional<QString> updated_at;
    qint64 is_replay = 0;

    /// Converts a JSON map; fails on anything else, on a value of the wrong kind or without "id".
    static std::optional<NoticeFeedModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};

/// The unread counts of the system notices and of the service chat.
struct SysNoticeModel {
    qint64 systemNoticeCount = 0;
    qint64 feedCount = 0;
    std::optional<NoticeFeedModel> systemNotice;
    std::optional<NoticeFeedModel> feed;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<SysNoticeModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
