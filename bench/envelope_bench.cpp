#include "model/response_model.h"
#include "net/enc_decrypt.h"

#include "build_settings.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

// A merged request map as the service client sends it: identity, token, then the call's keys.
Json requestParams() {
    Json params;
    params["oauth_id"] = "d41d8cd98f00b204e9800998ecf8427e";
    params["bundleId"] = "com.pwa.vexa";
    params["version"] = BuildSettings::appVersion;
    params["oauth_type"] = "windows";
    params["token"] =
        "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOjEyMzQ1Njc4LCJleHAiOjE3NjU4NDMyMDB9.c2lnbmF0dXJl";
    params["cid"] = "8812";
    params["page"] = 1;
    params["limit"] = 15;
    params["price"] = 4.0;
    params["content"] = "今天的更新：修复了若干问题，优化了列表滚动与图片加载。"
                        "The quick brown fox jumps over the lazy dog. \"quoted\" and back\\slash.";
    Json medias = Json::array();
    for (int i = 0; i < 4; ++i) {
        medias.push_back({{"media_url", "https://img.example.test/upload/2025/12/" +
                                            std::to_string(100000 + i) + ".jpg"},
                          {"cover", ""},
                          {"thumb_width", 1080},
                          {"thumb_height", 1440},
                          {"type", 1}});
    }
    params["medias"] = medias.dump();
    params["topic_ids"] = Json::array({12, 31, 57});
    params["none"] = nullptr;
    return params;
}

// An envelope of a feed page, about `targetBytes` of JSON text.
std::string replyEnvelope(std::size_t targetBytes) {
    Json list = Json::array();
    std::string text;
    for (int i = 0; text.size() < targetBytes; ++i) {
        list.push_back({{"id", 100000 + i},
                        {"cid", std::to_string(880000 + i)},
                        {"type", i % 3 == 0 ? "post" : (i % 3 == 1 ? "skits" : "big_went")},
                        {"title", "第" + std::to_string(i) + "期：社区精选内容与创作者访谈"},
                        {"thumb", "https://img.example.test/cover/" + std::to_string(i) + ".jpg"},
                        {"tags", Json::array({{{"id", 3}, {"name", "推荐"}},
                                              {{"id", 7 + i % 5}, {"name", "热门"}}})},
                        {"view_count", 12345 + i * 7},
                        {"like_count", 321 + i},
                        {"is_like", i % 2},
                        {"score", 4.5},
                        {"created_at", "2025-12-16 08:00:00"},
                        {"fields", Json::array({{{"name", "redirect"}, {"str_value", ""}}})}});
        if (i % 16 == 0)
            text = Json{{"status", 1}, {"msg", "ok"}, {"data", {{"list", list}}}}.dump();
    }
    return Json{{"status", 1}, {"msg", "ok"}, {"data", {{"list", list}, {"last_ix", "a1"}}}}.dump();
}

// The server's side: the envelope enciphered into a reply's "data".
std::string wireReply(const std::string& envelope) {
    const auto cipher = EncDecrypt::aesEncrypt(QByteArray::fromStdString(envelope),
                                               BuildSettings::key, BuildSettings::iv);
    return Json{{"data", cipher->toBase64().toStdString()}}.dump();
}

// What the API client does with a reply body before the caller converts it into its model.
// What a call function does with a reply: parse, decipher, convert into the envelope model.
std::optional<RawResponseModel> readReply(const std::string& wire) {
    const Json outer = Json::parse(wire, nullptr, /*allow_exceptions=*/false);
    if (outer.is_discarded())
        return std::nullopt;
    std::optional<Json> envelope = EncDecrypt::decryptReply(outer);
    if (!envelope)
        return std::nullopt;
    return RawResponseModel::fromJson(std::move(*envelope));
}

void BM_BuildRequestBody(benchmark::State& state) {
    const Json params = requestParams();
    for (auto _ : state) {
        const QByteArray body =
            EncDecrypt::encryptReqParams(QByteArray::fromStdString(params.dump()), 1765843200);
        benchmark::DoNotOptimize(body.constData());
    }
    state.counters["json_bytes"] = static_cast<double>(params.dump().size());
}
BENCHMARK(BM_BuildRequestBody);

void BM_ReadReply(benchmark::State& state) {
    const std::string envelope = replyEnvelope(100 * 1024);
    const std::string wire = wireReply(envelope);
    if (!readReply(wire)) {
        state.SkipWithError("reply does not read");
        return;
    }
    for (auto _ : state) {
        auto reply = readReply(wire);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(envelope.size()));
    state.counters["envelope_bytes"] = static_cast<double>(envelope.size());
}
BENCHMARK(BM_ReadReply)->Unit(benchmark::kMicrosecond);

// The floor for BM_ReadReply: parsing the same envelope text when it arrives in the clear.
void BM_ParseEnvelopeOnly(benchmark::State& state) {
    const std::string envelope = replyEnvelope(100 * 1024);
    for (auto _ : state) {
        Json reply = Json::parse(envelope);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(envelope.size()));
    state.counters["envelope_bytes"] = static_cast<double>(envelope.size());
}
BENCHMARK(BM_ParseEnvelopeOnly)->Unit(benchmark::kMicrosecond);

} // namespace
