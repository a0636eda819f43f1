#pragma once

#include "model/imchat_model.h"
#include "model/json.h"

#include <QString>

#include <optional>

/// What the user may publish: `allow` 1 when allowed, else `msg` says why not.
struct CreateContentModel {
    qint64 allow = 0;
    QString msg;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<CreateContentModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};

/// The adverts of the mine tab; each is an advert item as it came, or null.
struct ActivityModel {
    Json ad_big;
    Json ad1;
    Json ad2;

    /// Converts a JSON map; fails on anything but a map.
    static std::optional<ActivityModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};

/// The user's invitation code with the address and text used when inviting.
struct ShareModel {
    QString aff_code;
    QString share_url;
    QString share_text;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<ShareModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};

/// A user as the server sends it: the signed-in user, the guest, or another user.
struct UserModel {
    qint64 post_club_id = 0;
    qint64 is_fans = 0;
    qint64 uid = 0;
    QString uuid;
    /// Empty for the guest.
    QString username;
    QString nickname;
    QString created_at;
    qint64 role_id = 0;
    qint64 gender = 0;
    QString regip;
    QString regdate;
    QString lastip;
    QString expired_at;
    qint64 lastpost = 0;
    qint64 oltime = 0;
    qint64 pageviews = 0;
    qint64 score = 0;
    qint64 aff = 0;
    QString channel;
    /// The text form of whatever value the server sent.
    QString invited_by;
    qint64 invited_num = 0;
    qint64 ban_post = 0;
    qint64 post_num = 0;
    qint64 login_count = 0;
    QString app_version;
    qint64 validate = 0;
    QString thumb;
    qint64 coins = 0;
    /// The coin balance.
    qint64 money = 0;
    qint64 income_royalties = 0;
    QString proxy_money;
    qint64 vip_level = 0;
    qint64 auth_status = 0;
    qint64 broker_auth = 0;
    qint64 girl_auth = 0;
    qint64 exp = 0;
    qint64 point = 0;
    QString chat_uid;
    QString phone;
    QString phone_prefix;
    qint64 free_view_cnt = 0;
    qint64 income_money = 0;
    QString lastactivity;
    /// Unread replies to the user's comments.
    qint64 unread_reply = 0;
    qint64 income_total = 0;
    qint64 post_count = 0;
    qint64 topic_count = 0;
    qint64 follow_count = 0;
    QString tags;
    qint64 fans_count = 0;
    bool new_user = false;
    qint64 post_club_month = 0;
    qint64 post_club_quarter = 0;
    qint64 post_club_year = 0;
    qint64 post_club_total = 0;
    qint64 post_club_number_num = 0;
    std::optional<ShareModel> share;
    /// Read from the server but never written by toJson.
    std::optional<ActivityModel> navigation;
    std::optional<CreateContentModel> create_content;
    std::optional<ImChatModel> chat;
    qint64 is_club_pop = 0;
    QString email;
    QString vip_str;
    qint64 skits_discount = 0;
    qint64 post_discount = 0;
    QString thumb_bg;
    QString vip_bg;
    QString work_score = QStringLiteral("0.0");
    qint64 is_score = 0;
    qint64 followed_count = 0;
    qint64 fabulous_count = 0;
    qint64 is_follow = 0;

    /// Converts a user map; "invited_by" takes any value as its text form, every other value of
    /// the wrong kind fails the whole user. An empty map gives a user of default values.
    static std::optional<UserModel> fromJson(const Json& map);
    /// The map of every key but "navigation".
    Json toJson() const;
};
