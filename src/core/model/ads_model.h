#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// The splash advert of the configuration.
struct AdsModel {
    qint64 id = 0;
    QString title;
    QString description;
    QString img_url;
    QString url_config;
    qint64 position = 0;
    QString android_down_url;
    QString ios_down_url;
    qint64 type = 0;
    qint64 status = 0;
    qint64 oauth_type = 0;
    QString mv_m3u8;
    QString channel;
    QString created_at;
    QString router;
    QString url_str;
    QString link_url;
    QString url;
    QString resource_url;
    qint64 redirect_type = 0;
    qint64 report_id = 0;
    qint64 report_type = 0;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<AdsModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
