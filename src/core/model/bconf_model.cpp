/*
 * Converts the general settings from and to a JSON map, with one field list serving both
 * directions. Absent or null keys keep the model's defaults, while a value of the wrong kind makes
 * the whole conversion give nullopt.
 */
#include "model/bconf_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto bconfFields = [](auto& m, auto& v) {
    v("img_upload_url", m.img_upload_url);
    v("mp4_upload_url", m.mp4_upload_url);
    v("mobile_mp4_upload_url", m.mobile_mp4_upload_url);
    v("upload_img_key", m.upload_img_key);
    v("upload_mp4_key", m.upload_mp4_key);
    v("office_site", m.office_site);
    v("official_group", m.official_group);
    v("forever_www", m.forever_www);
    // The one list here: a single item that is not a string fails the whole model, not just this
    // key. An empty list is written back as an empty array, not null.
    v("lines_url", m.lines_url);
    v("tips_share_text", m.tips_share_text);
    v("solution", m.solution);
    v("proxy_join_num", m.proxy_join_num);
    v("img_base", m.img_base);
    v("github_url", m.github_url);
    v("custom_create_price", m.custom_create_price);
    v("custom_custom_price", m.custom_custom_price);
    v("girl_unlock_price", m.girl_unlock_price);
    v("post_rule", m.post_rule);
    v("tg_up_auth", m.tg_up_auth);
    v("secret_tips", m.secret_tips);
    v("login_tips", m.login_tips);
};
} // namespace

std::optional<BconfModel> BconfModel::fromJson(const Json& map) {
    return JsonReader::convert<BconfModel>(map, bconfFields);
}

Json BconfModel::toJson() const {
    return JsonWriter::write(*this, bconfFields);
}
