/*
 * Maps the two notice structs to and from JSON through one field list each. JsonReader::convert
 * and JsonWriter::write take the same list, so a key is spelled once and both directions stay in
 * step.
 */
#include "model/sysnotice_model.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace {
// The model is a plain auto& so that one list serves both the object being filled and the const
// *this that toJson passes.
constexpr auto noticeFeedFields = [](auto& m, auto& v) {
    v.requiredInteger("id", m.id);
    v("uuid", m.uuid);
    v("user_ip", m.user_ip);
    v("question", m.question);
    v("message_type", m.message_type);
    v("help_type", m.help_type);
    v("image_1", m.image_1);
    v("status", m.status);
    v("is_read", m.is_read);
    v("evaluation", m.evaluation);
    v("created_at", m.created_at);
    v("updated_at", m.updated_at);
    v("is_replay", m.is_replay);
};

constexpr auto sysNoticeFields = [](auto& m, auto& v) {
    v("systemNoticeCount", m.systemNoticeCount);
    v("feedCount", m.feedCount);
    v("systemNotice", m.systemNotice);
    v("feed", m.feed);
};
} // namespace

std::optional<NoticeFeedModel> NoticeFeedModel::fromJson(const Json& map) {
    return JsonReader::convert<NoticeFeedModel>(map, noticeFeedFields);
}

Json NoticeFeedModel::toJson() const {
    return JsonWriter::write(*this, noticeFeedFields);
}

std::optional<SysNoticeModel> SysNoticeModel::fromJson(const Json& map) {
    return JsonReader::convert<SysNoticeModel>(map, sysNoticeFields);
}

Json SysNoticeModel::toJson() const {
    return JsonWriter::write(*this, sysNoticeFields);
}
