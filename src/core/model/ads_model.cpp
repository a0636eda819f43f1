/*
 * Maps the splash advert to and from JSON through one field list that the reader and the writer
 * both visit, so a key added there works in both directions.
 */
#include "model/ads_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
// Both parameters are generic because fromJson passes a mutable model with a reader and toJson a
// const model with a writer. The order of the calls becomes the key order of the written map.
constexpr auto adsFields = [](auto& m, auto& v) {
    v("id", m.id);
    v("title", m.title);
    v("description", m.description);
    v("img_url", m.img_url);
    v("url_config", m.url_config);
    v("position", m.position);
    v("android_down_url", m.android_down_url);
    v("ios_down_url", m.ios_down_url);
    v("type", m.type);
    v("status", m.status);
    v("oauth_type", m.oauth_type);
    v("mv_m3u8", m.mv_m3u8);
    v("channel", m.channel);
    v("created_at", m.created_at);
    v("router", m.router);
    v("url_str", m.url_str);
    v("link_url", m.link_url);
    v("url", m.url);
    v("resource_url", m.resource_url);
    v("redirect_type", m.redirect_type);
    v("report_id", m.report_id);
    v("report_type", m.report_type);
};
} // namespace

std::optional<AdsModel> AdsModel::fromJson(const Json& map) {
    return JsonReader::convert<AdsModel>(map, adsFields);
}

Json AdsModel::toJson() const {
    return JsonWriter::write(*this, adsFields);
}
