/*
 * Holds a table of the keys and JSON kinds expected of each model, and a recursive check that
 * walks a reply against it. mismatch() finds the schema by model name in schemas(), compares the
 * number of keys, then visits the keys in schema order and calls itself for nested models and list
 * items. The path grows with each call, so a difference deep in a reply is reported with its full
 * place. An empty string means a match; other text names the first difference met. The table is
 * built on first use and only read afterwards, so calls need no preparation.
 */
#pragma once

// The JSON kinds the client's models read, key by key, to check the stand-in's demo replies
// against. Kinds: i integer, t text, b boolean, a any, o object, T list of texts, m:X a nested
// model X, l:X a list of models X.

#include "model/json.h"

#include <QString>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ModelKinds {

using Schema = std::vector<std::pair<std::string, std::string>>;

// The local static is built once, on the first call, and C++ guarantees that concurrent first
// calls wait for it. The reference stays valid until the program ends, so callers may keep
// references into the table.
inline const std::map<std::string, Schema>& schemas() {
    // A name after "m:" or "l:" must itself be a key of this map, since it is looked up here
    // again. List each key once per model: the length of the list is compared with the key count
    // of the reply, so a repeated entry would make a correct reply fail.
    static const std::map<std::string, Schema> all = {
        {"User",
         {{"post_club_id", "i"},
          {"is_fans", "i"},
          {"uid", "i"},
          {"uuid", "t"},
          {"username", "t"},
          {"nickname", "t"},
          {"created_at", "t"},
          {"role_id", "i"},
          {"gender", "i"},
          {"regip", "t"},
          {"regdate", "t"},
          {"lastip", "t"},
          {"expired_at", "t"},
          {"lastpost", "i"},
          {"oltime", "i"},
          {"pageviews", "i"},
          {"score", "i"},
          {"aff", "i"},
          {"channel", "t"},
          {"invited_by", "a"},
          {"invited_num", "i"},
          {"ban_post", "i"},
          {"post_num", "i"},
          {"login_count", "i"},
          {"app_version", "t"},
          {"validate", "i"},
          {"thumb", "t"},
          {"coins", "i"},
          {"money", "i"},
          {"income_royalties", "i"},
          {"proxy_money", "t"},
          {"vip_level", "i"},
          {"auth_status", "i"},
          {"broker_auth", "i"},
          {"girl_auth", "i"},
          {"exp", "i"},
          {"point", "i"},
          {"chat_uid", "t"},
          {"phone", "t"},
          {"phone_prefix", "t"},
          {"free_view_cnt", "i"},
          {"income_money", "i"},
          {"lastactivity", "t"},
          {"unread_reply", "i"},
          {"income_total", "i"},
          {"post_count", "i"},
          {"topic_count", "i"},
          {"follow_count", "i"},
          {"tags", "t"},
          {"fans_count", "i"},
          {"new_user", "b"},
          {"post_club_month", "i"},
          {"post_club_quarter", "i"},
          {"post_club_year", "i"},
          {"post_club_total", "i"},
          {"post_club_number_num", "i"},
          {"share", "m:Share"},
          {"navigation", "m:Activity"},
          {"create_content", "m:CreateContent"},
          {"chat", "m:ImChat"},
          {"is_club_pop", "i"},
          {"email", "t"},
          {"vip_str", "t"},
          {"skits_discount", "i"},
          {"post_discount", "i"},
          {"thumb_bg", "t"},
          {"vip_bg", "t"},
          {"work_score", "t"},
          {"is_score", "i"},
          {"followed_count", "i"},
          {"fabulous_count", "i"},
          {"is_follow", "i"}}},
        {"Share", {{"aff_code", "t"}, {"share_url", "t"}, {"share_text", "t"}}},
        {"Activity", {{"ad_big", "a"}, {"ad1", "a"}, {"ad2", "a"}}},
        {"CreateContent", {{"allow", "i"}, {"msg", "t"}}},
        {"ImChat",
         {{"token", "t"},
          {"via", "t"},
          {"key", "t"},
          {"iv", "t"},
          {"img_base", "t"},
          {"line", "t"}}},
        {"Config",
         {{"timestamp", "i"},
          {"help", "l:Help"},
          {"config", "m:Bconf"},
          {"pop_ads", "l:AlertAds"},
          {"versionMsg", "m:Version"},
          {"ads", "m:Ads"},
          {"community_sort_tab", "l:SortTab"},
          {"community_config", "l:CommunityTab"},
          {"rank_config", "l:Rank"}}},
        {"Bconf",
         {{"img_upload_url", "t"},
          {"mp4_upload_url", "t"},
          {"mobile_mp4_upload_url", "t"},
          {"upload_img_key", "t"},
          {"upload_mp4_key", "t"},
          {"office_site", "t"},
          {"official_group", "t"},
          {"forever_www", "t"},
          {"lines_url", "T"},
          {"tips_share_text", "t"},
          {"solution", "t"},
          {"proxy_join_num", "i"},
          {"img_base", "t"},
          {"github_url", "t"},
          {"custom_create_price", "i"},
          {"custom_custom_price", "i"},
          {"girl_unlock_price", "i"},
          {"post_rule", "t"},
          {"tg_up_auth", "t"},
          {"secret_tips", "t"},
          {"login_tips", "t"}}},
        {"Ads", {{"id", "i"},
                 {"title", "t"},
                 {"description", "t"},
                 {"img_url", "t"},
                 {"url_config", "t"},
                 {"position", "i"},
                 {"android_down_url", "t"},
                 {"ios_down_url", "t"},
                 {"type", "i"},
                 {"status", "i"},
                 {"oauth_type", "i"},
                 {"mv_m3u8", "t"},
                 {"channel", "t"},
                 {"created_at", "t"},
                 {"router", "t"},
                 {"url_str", "t"},
                 {"link_url", "t"},
                 {"url", "t"},
                 {"resource_url", "t"},
                 {"redirect_type", "i"},
                 {"report_id", "i"},
                 {"report_type", "i"}}},
        {"AlertAds",
         {{"id", "i"},
          {"url", "t"},
          {"img_url", "t"},
          {"title", "t"},
          {"content", "t"},
          {"router", "t"},
          {"visible_type", "i"},
          {"type", "t"},
          {"height", "i"},
          {"width", "i"},
          {"url_str", "t"},
          {"report_id", "i"},
          {"report_type", "i"}}},
        {"Version",
         {{"id", "i"},
          {"version", "t"},
          {"type", "t"},
          {"apk", "t"},
          {"tips", "t"},
          {"must", "i"},
          {"created_at", "t"},
          {"status", "i"},
          {"message", "t"},
          {"mstatus", "i"},
          {"channel", "t"}}},
        {"Help", {{"items", "l:Items"}, {"type", "i"}, {"name", "t"}}},
        {"Items",
         {{"id", "i"},
          {"question", "t"},
          {"answer", "t"},
          {"status", "i"},
          {"type", "i"},
          {"views", "i"},
          {"created_at", "t"},
          {"updated_at", "t"}}},
        // Raw items that the screens read by key.
        {"SortTab", {{"name", "t"}, {"sort", "t"}}},
        {"CommunityTab", {{"id", "i"}, {"name", "t"}, {"type", "t"}, {"current", "i"}}},
        {"Rank", {{"name", "t"}, {"current", "i"}, {"api_list", "t"}, {"params_list", "o"}}},
    };
    return all;
}

/// The first place where `value` is not exactly a complete `model`; empty when it is. Every key
/// of the schema must be present (the demo content leaves nothing to defaults) and no other key
/// may appear.
inline QString mismatch(const Json& value, const std::string& model, const QString& at = {}) {
    // At the top the path is the model's name; nested calls pass theirs in. A message may thus
    // read "Config.help[0].items[2].id: missing".
    const QString here = at.isEmpty() ? QString::fromStdString(model) : at;
    // Checked before size(), which also answers for other kinds: null has size 0 and a text size
    // 1, so the key count would give a misleading message.
    if (!value.is_object())
        return here + ": not an object";
    // at() throws std::out_of_range for a model name that is not in the table, so a misspelt name
    // in a schema or a test shows itself at once.
    const Schema& schema = schemas().at(model);
    // Equal counts together with the check for missing keys exclude extra ones. Share has 3 keys:
    // a reply with a fourth stops here, while one with a key swapped for another still counts 3
    // and is caught below as missing.
    if (value.size() != schema.size())
        return here + QStringLiteral(": %1 keys, %2 expected").arg(value.size()).arg(schema.size());
    for (const auto& [key, kind] : schema) {
        const QString path = here + "." + QString::fromStdString(key);
        if (!value.contains(key))
            return path + ": missing";
        // Reading an absent key from a const Json is undefined, so the contains() test above must
        // stay ahead of this line.
        const Json& v = value[key];
        // Starts true for the kind "a", which has no branch below: the key must be there, but its
        // value may be anything, null included.
        bool ok = true;
        // True for signed and unsigned integers; 1.0 and "1" both fail.
        if (kind == "i")
            ok = v.is_number_integer();
        else if (kind == "t")
            ok = v.is_string();
        else if (kind == "b")
            ok = v.is_boolean();
        else if (kind == "o")
            ok = v.is_object();
        else if (kind == "T") {
            // An empty list of texts passes, unlike an empty list of models. For a value that is
            // no array `ok` is already false and the loop cannot turn it back.
            ok = v.is_array();
            for (const auto& item : v)
                ok = ok && item.is_string();
        } else if (kind.rfind("m:", 0) == 0) {
            // substr(2) cuts the prefix, so "m:Share" looks up "Share". The inner message already
            // carries the whole path and is passed on unchanged.
            const QString inner = mismatch(v, kind.substr(2), path);
            if (!inner.isEmpty())
                return inner;
        } else if (kind.rfind("l:", 0) == 0) {
            // An empty list is refused because the loop below would then check nothing and the
            // item model would go untested.
            if (!v.is_array() || v.empty())
                return path + ": not a non-empty list";
            for (size_t i = 0; i < v.size(); ++i) {
                const QString inner =
                    mismatch(v[i], kind.substr(2), path + QStringLiteral("[%1]").arg(i));
                if (!inner.isEmpty())
                    return inner;
            }
        }
        // type_name() calls integers and fractions alike "number", so a fraction where an integer
        // belongs reads "wrong kind number".
        if (!ok)
            return path + ": wrong kind " + QString::fromStdString(v.type_name());
    }
    return {};
}

} // namespace ModelKinds
