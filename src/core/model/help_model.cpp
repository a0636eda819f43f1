/*
 * Converts the help groups and the questions inside them. Reading a group calls
 * ItemsModel::fromJson for the entries of "items", and writing it calls their toJson, so the two
 * field lists nest.
 */
#include "model/help_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto itemsFields = [](auto& m, auto& v) {
    v("id", m.id);
    v("question", m.question);
    v("answer", m.answer);
    v("status", m.status);
    v("type", m.type);
    v("views", m.views);
    v("created_at", m.created_at);
    v("updated_at", m.updated_at);
};

constexpr auto helpFields = [](auto& m, auto& v) {
    // One question that fails to convert fails its whole group, while an absent or null "items"
    // gives a group with an empty list.
    v("items", m.items);
    v("type", m.type);
    v("name", m.name);
};
} // namespace

std::optional<ItemsModel> ItemsModel::fromJson(const Json& map) {
    return JsonReader::convert<ItemsModel>(map, itemsFields);
}

Json ItemsModel::toJson() const {
    return JsonWriter::write(*this, itemsFields);
}

std::optional<HelpModel> HelpModel::fromJson(const Json& map) {
    return JsonReader::convert<HelpModel>(map, helpFields);
}

Json HelpModel::toJson() const {
    return JsonWriter::write(*this, helpFields);
}
