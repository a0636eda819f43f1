/*
 * Reads and writes the version notice through a single list of keys, shared by fromJson and
 * toJson, so that a key added or renamed here changes both directions at once.
 */
#include "model/version_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto versionFields = [](auto& m, auto& v) {
    v("id", m.id);
    v("version", m.version);
    v("type", m.type);
    v("apk", m.apk);
    v("tips", m.tips);
    v("must", m.must);
    v("created_at", m.created_at);
    v("status", m.status);
    v("message", m.message);
    v("mstatus", m.mstatus);
    v("channel", m.channel);
};
} // namespace

std::optional<VersionModel> VersionModel::fromJson(const Json& map) {
    return JsonReader::convert<VersionModel>(map, versionFields);
}

Json VersionModel::toJson() const {
    return JsonWriter::write(*this, versionFields);
}
