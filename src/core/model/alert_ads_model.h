#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// An advert pop-up: an item of the configuration's "pop_ads" or a detail page's notice.
struct AlertAdsModel {
    qint64 id = 0;
    QString url;
    QString img_url;
    QString title;
    QString content;
    QString router;
    qint64 visible_type = 0;
    QString type;
    qint64 height = 100;
    qint64 width = 100;
    QString url_str;
    qint64 report_id = 0;
    qint64 report_type = 0;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<AlertAdsModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
