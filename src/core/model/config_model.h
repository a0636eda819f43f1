#pragma once

#include "model/ads_model.h"
#include "model/alert_ads_model.h"
#include "model/bconf_model.h"
#include "model/help_model.h"
#include "model/json.h"
#include "model/version_model.h"

#include <QList>
#include <QString>

#include <optional>

/// The server configuration, the reply of the configuration request.
struct ConfigModel {
    qint64 timestamp = 0;
    QList<HelpModel> help;
    std::optional<BconfModel> config;
    QList<AlertAdsModel> pop_ads;
    std::optional<VersionModel> versionMsg;
    /// The splash advert.
    std::optional<AdsModel> ads;
    /// The raw tab items of the community feeds and of the rankings, read by key.
    QList<Json> community_sort_tab;
    QList<Json> community_config;
    QList<Json> rank_config;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<ConfigModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
