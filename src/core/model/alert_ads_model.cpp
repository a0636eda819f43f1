/*
 * Converts an advert pop-up from and to a JSON map by running one field list against a reader or a
 * writer.
 */
#include "model/alert_ads_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto alertAdsFields = [](auto& m, auto& v) {
    v("id", m.id);
    v("url", m.url);
    v("img_url", m.img_url);
    v("title", m.title);
    v("content", m.content);
    v("router", m.router);
    v("visible_type", m.visible_type);
    v("type", m.type);
    // An absent or null height or width keeps the model's default of 100, not 0, and toJson then
    // writes that 100.
    v("height", m.height);
    v("width", m.width);
    v("url_str", m.url_str);
    v("report_id", m.report_id);
    v("report_type", m.report_type);
};
} // namespace

std::optional<AlertAdsModel> AlertAdsModel::fromJson(const Json& map) {
    return JsonReader::convert<AlertAdsModel>(map, alertAdsFields);
}

Json AlertAdsModel::toJson() const {
    return JsonWriter::write(*this, alertAdsFields);
}
