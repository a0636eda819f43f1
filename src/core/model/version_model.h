#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// The server's version notice.
struct VersionModel {
    qint64 id = 0;
    QString version;
    QString type;
    QString apk;
    QString tips;
    qint64 must = 0;
    QString created_at;
    qint64 status = 0;
    QString message;
    qint64 mstatus = 0;
    QString channel;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<VersionModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
