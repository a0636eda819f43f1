/*
 * Turns a user and the small models nested in it into structs and back. Each model has one list
 * pairing JSON keys with members; fromJson hands it to JsonReader::convert and toJson hands the
 * same list to JsonWriter::write. The kind of value a key takes follows from the member's type, so
 * changing that type in the header changes what is read.
 */
#include "model/user_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto createContentFields = [](auto& m, auto& v) {
    v("allow", m.allow);
    v("msg", m.msg);
};

// The members are Json, so an advert of any shape is kept as it came and cannot fail the
// conversion.
constexpr auto activityFields = [](auto& m, auto& v) {
    v("ad_big", m.ad_big);
    v("ad1", m.ad1);
    v("ad2", m.ad2);
};

constexpr auto shareFields = [](auto& m, auto& v) {
    v("aff_code", m.aff_code);
    v("share_url", m.share_url);
    v("share_text", m.share_text);
};

// A member added to UserModel needs a line here, or it is neither read nor written and keeps its
// default.
constexpr auto userFields = [](auto& m, auto& v) {
    v("post_club_id", m.post_club_id);
    v("is_fans", m.is_fans);
    v("uid", m.uid);
    v("uuid", m.uuid);
    v("username", m.username);
    v("nickname", m.nickname);
    v("created_at", m.created_at);
    v("role_id", m.role_id);
    v("gender", m.gender);
    v("regip", m.regip);
    v("regdate", m.regdate);
    v("lastip", m.lastip);
    v("expired_at", m.expired_at);
    v("lastpost", m.lastpost);
    v("oltime", m.oltime);
    v("pageviews", m.pageviews);
    v("score", m.score);
    v("aff", m.aff);
    v("channel", m.channel);
    // The plain form would fail the whole user if this value were not a text.
    v.anyAsText("invited_by", m.invited_by);
    v("invited_num", m.invited_num);
    v("ban_post", m.ban_post);
    v("post_num", m.post_num);
    v("login_count", m.login_count);
    v("app_version", m.app_version);
    v("validate", m.validate);
    v("thumb", m.thumb);
    v("coins", m.coins);
    v("money", m.money);
    v("income_royalties", m.income_royalties);
    // Held as text, unlike the integers money and income_money.
    v("proxy_money", m.proxy_money);
    v("vip_level", m.vip_level);
    v("auth_status", m.auth_status);
    v("broker_auth", m.broker_auth);
    v("girl_auth", m.girl_auth);
    v("exp", m.exp);
    v("point", m.point);
    v("chat_uid", m.chat_uid);
    v("phone", m.phone);
    v("phone_prefix", m.phone_prefix);
    v("free_view_cnt", m.free_view_cnt);
    v("income_money", m.income_money);
    v("lastactivity", m.lastactivity);
    v("unread_reply", m.unread_reply);
    v("income_total", m.income_total);
    v("post_count", m.post_count);
    v("topic_count", m.topic_count);
    v("follow_count", m.follow_count);
    v("tags", m.tags);
    v("fans_count", m.fans_count);
    // The only flag kept as a bool; is_fans, is_follow and the like are integers.
    v("new_user", m.new_user);
    v("post_club_month", m.post_club_month);
    v("post_club_quarter", m.post_club_quarter);
    v("post_club_year", m.post_club_year);
    v("post_club_total", m.post_club_total);
    v("post_club_number_num", m.post_club_number_num);
    // An optional model: a user without this key holds nullopt here, not a ShareModel full of
    // defaults.
    v("share", m.share);
    // A user that goes through toJson and back through fromJson therefore comes out without its
    // navigation.
    v.notWritten("navigation", m.navigation);
    v("create_content", m.create_content);
    v("chat", m.chat);
    v("is_club_pop", m.is_club_pop);
    v("email", m.email);
    v("vip_str", m.vip_str);
    v("skits_discount", m.skits_discount);
    v("post_discount", m.post_discount);
    v("thumb_bg", m.thumb_bg);
    v("vip_bg", m.vip_bg);
    // A text whose default is "0.0", so a map without the key still gives a score that can be
    // shown.
    v("work_score", m.work_score);
    v("is_score", m.is_score);
    v("followed_count", m.followed_count);
    v("fabulous_count", m.fabulous_count);
    v("is_follow", m.is_follow);
};
} // namespace

std::optional<CreateContentModel> CreateContentModel::fromJson(const Json& map) {
    return JsonReader::convert<CreateContentModel>(map, createContentFields);
}

Json CreateContentModel::toJson() const {
    return JsonWriter::write(*this, createContentFields);
}

std::optional<ActivityModel> ActivityModel::fromJson(const Json& map) {
    return JsonReader::convert<ActivityModel>(map, activityFields);
}

Json ActivityModel::toJson() const {
    return JsonWriter::write(*this, activityFields);
}

std::optional<ShareModel> ShareModel::fromJson(const Json& map) {
    return JsonReader::convert<ShareModel>(map, shareFields);
}

Json ShareModel::toJson() const {
    return JsonWriter::write(*this, shareFields);
}

std::optional<UserModel> UserModel::fromJson(const Json& map) {
    return JsonReader::convert<UserModel>(map, userFields);
}

Json UserModel::toJson() const {
    return JsonWriter::write(*this, userFields);
}
