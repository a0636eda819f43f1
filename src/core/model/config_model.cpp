/*
 * Converts the whole configuration, handing nested objects and lists to the fromJson and toJson of
 * their own models.
 */
#include "model/config_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto configFields = [](auto& m, auto& v) {
    v("timestamp", m.timestamp);
    v("help", m.help);
    // A missing "config" leaves nullopt and is written back as null, but one that fails to convert
    // fails the entire configuration.
    v("config", m.config);
    v("pop_ads", m.pop_ads);
    v("versionMsg", m.versionMsg);
    v("ads", m.ads);
    v("community_sort_tab", m.community_sort_tab);
    v("community_config", m.community_config);
    v("rank_config", m.rank_config);
};
} // namespace

std::optional<ConfigModel> ConfigModel::fromJson(const Json& map) {
    return JsonReader::convert<ConfigModel>(map, configFields);
}

Json ConfigModel::toJson() const {
    return JsonWriter::write(*this, configFields);
}
