/*
 * Reads and writes the service-chat access through one shared field list; absent or null keys
 * leave their texts empty, and anything but a string or null fails the conversion.
 */
#include "model/imchat_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
constexpr auto fields = [](auto& m, auto& v) {
    v("token", m.token);
    v("via", m.via);
    v("key", m.key);
    v("iv", m.iv);
    v("img_base", m.img_base);
    v("line", m.line);
};
} // namespace

std::optional<ImChatModel> ImChatModel::fromJson(const Json& map) {
    return JsonReader::convert<ImChatModel>(map, fields);
}

Json ImChatModel::toJson() const {
    return JsonWriter::write(*this, fields);
}
