#pragma once

#include "model/json.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The general settings under the configuration's "config".
struct BconfModel {
    QString img_upload_url;
    QString mp4_upload_url;
    QString mobile_mp4_upload_url;
    QString upload_img_key;
    QString upload_mp4_key;
    QString office_site;
    QString official_group;
    QString forever_www;
    /// The candidate lines of the next start.
    QStringList lines_url;
    QString tips_share_text;
    QString solution;
    qint64 proxy_join_num = 0;
    QString img_base;
    QString github_url;
    qint64 custom_create_price = 0;
    qint64 custom_custom_price = 0;
    qint64 girl_unlock_price = 0;
    QString post_rule;
    QString tg_up_auth;
    QString secret_tips;
    QString login_tips;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<BconfModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
