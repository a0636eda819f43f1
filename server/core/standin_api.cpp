/*
 * Receives the API calls posted under /api.php and answers them, by default with an enciphered
 * envelope. handleApi takes a request through form parsing, signature check, deciphering, the line
 * probe, a possible fault and at last the route's handler; any of these steps can end it early.
 * One log entry is filled along the way and appended when the outcome is known. Some faults
 * replace the reply before the handler runs, others alter what the handler returned.
 */
#include "core/standin_server.h"

#include "core/envelope_codec.h"
#include "core/form_body.h"
#include "core/standin_internal.h"

#include <httplib.h>

#include <algorithm>
#include <cstdint>

using namespace StandinReplies;

namespace {

// 8 MiB, the limit the server library applies to a request body before handleApi sees it.
constexpr size_t kMaxApiBody = 8u << 20;

// These pages go out as they are, without an envelope, so the client meets a body that it cannot
// decipher.
const char* kBadGatewayPage =
    "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head>"
    "<body><center><h1>502 Bad Gateway</h1></center><hr><center>nginx</center></body></html>";
const char* kHtmlPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>维护中</title>"
                        "</head><body><p>系统维护中，请稍后再试。</p></body></html>";

// A JSON body of exactly `bytes` bytes ({"data":"..."}), produced as the client reads it so that
// nothing of its size is held here.
void sendOversize(httplib::Response& res, long long bytes, bool chunked,
                  std::atomic<long long>* sentBytes) {
    // The frame takes 9 + 2 = 11 bytes, which is the smallest body possible: a request for 5 bytes
    // still sends 11.
    static constexpr std::string_view kHead = R"({"data":")";
    static constexpr std::string_view kTail = R"("})";
    const size_t total = std::max<size_t>(size_t(bytes), kHead.size() + kTail.size());
    // The library calls this after sendOversize has returned, so the size and the counter's
    // address are captured by value. The counter itself must outlive the transfer.
    auto produce = [total, sentBytes](size_t offset, size_t length, httplib::DataSink& sink) {
        static constexpr std::string_view kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // At most 64 KiB are built per call, however much the library asks for; it calls again
        // with the advanced offset.
        const size_t end = std::min(total, offset + std::min<size_t>(length, 64 * 1024));
        std::string piece;
        piece.reserve(end - offset);
        for (size_t at = offset; at < end; ++at) {
            if (at < kHead.size())
                piece += kHead[at];
            else if (at >= total - kTail.size())
                piece += kTail[at - (total - kTail.size())];
            else {
                // The filler depends on nothing but its position, so the body is the same wherever
                // the pieces are cut. The top bits of the mix pick one of 64 letters, none of
                // which needs escaping in JSON.
                std::uint64_t x = at * 0x9E3779B97F4A7C15ull;
                x ^= x >> 29;
                x *= 0xBF58476D1CE4E5B9ull;
                piece += kAlphabet[(x >> 32) & 63];
            }
        }
        // A failed write means the client has gone; returning false ends the transfer, and only
        // pieces that were written are counted.
        if (!sink.write(piece.data(), piece.size()))
            return false;
        *sentBytes += static_cast<long long>(piece.size());
        return true;
    };
    // With its parameter the type is one that the server library leaves uncompressed: compressing
    // a gigabyte would be slower than any client.
    constexpr const char* kJsonUtf8 = "application/json; charset=utf-8";
    res.status = 200;
    // With a known length the client can refuse by the header alone; the chunked form announces no
    // length, so the size shows only while reading.
    if (!chunked) {
        res.set_content_provider(total, kJsonUtf8, produce);
        return;
    }
    res.set_chunked_content_provider(kJsonUtf8,
                                     [produce, total](size_t offset, httplib::DataSink& sink) {
                                         if (offset >= total) {
                                             sink.done();
                                             return true;
                                         }
                                         return produce(offset, total - offset, sink);
                                     });
}

} // namespace

// The captured group is the route path with its leading slash: "/api.php/api/home/config" gives
// "/api/home/config". The listener's index is copied so that each request knows its line.
void StandinServer::installApi(Listener& l) {
    l.http->set_payload_max_length(kMaxApiBody);
    l.http->Post(R"(/api\.php(/.*))",
                 [this, index = l.index](const httplib::Request& req, httplib::Response& res) {
                     handleApi(index, req, res);
                 });
}

void StandinServer::handleApi(int line, const httplib::Request& req, httplib::Response& res) {
    const std::string path = req.matches[1].str();
    Json entry = Json::object();
    entry["line"] = line;
    entry["method"] = req.method;
    entry["path"] = path;
    entry["content_type"] = req.get_header_value("Content-Type");
    // Stays null in the log for requests that fail before deciphering.
    entry["params"] = nullptr;
    // Works on `entry` by reference, so a field has to be set before finish is called to reach the
    // log. Each way out below calls it once.
    const auto finish = [&](int status) {
        entry["status"] = status;
        m_log.append(entry);
    };

    std::string why;
    const auto form = FormBody::parse(req.body, &why);
    if (!form) {
        entry["error"] = "bad form: " + why;
        sendPlain(res, 400, "请求格式错误");
        return finish(400);
    }
    // Has to stay ahead of deciphering: the lines below read the data and signature without
    // testing for them.
    if (!EnvelopeCodec::signatureValid(*form)) {
        entry["error"] = form->sign ? "bad signature" : "missing signature";
        sendPlain(res, 403, "签名错误");
        return finish(403);
    }
    auto params = EnvelopeCodec::decodeParams(*form->data);
    if (!params) {
        entry["error"] = "undecipherable data";
        sendPlain(res, 400, "参数无法解析");
        return finish(400);
    }
    // Copied into the log here because the parameters are moved into the request further down.
    entry["params"] = *params;
    // Kept in memory only (the file and the admin view drop it): tests look for these texts.
    entry["form"] = {
        {"timestamp", form->timestamp.value_or("")}, {"data", *form->data}, {"sign", *form->sign}};

    RouteTable::Request request;
    request.path = path;
    request.params = std::move(*params);
    request.line = line;
    // Looks in request.params, as `params` has been moved from. A token that is not a text leaves
    // the field empty.
    if (const auto it = request.params.find("token"); it != request.params.end() && it->is_string())
        request.token = it->get<std::string>();

    // The setting for this line applies to the check path only. A probe with status 200 goes on to
    // the faults and the route like any other call.
    if (path == kCheckLinePath) {
        const ProbeBehaviour p = probe(line);
        entry["probe"] = p.name();
        if (!p.answer) {
            // Logged now: the test that set it wants to see the probe arrive.
            finish(0);
            pause(m_options.holdMs);
            sendPlain(res, 503, "无响应");
            return;
        }
        // When pause reports false the request ends with status 0 in the log and no body chosen.
        if (p.delayMs > 0 && !pause(p.delayMs))
            return finish(0);
        if (p.status == 204) {
            res.status = 204;
            return finish(204);
        }
        if (p.status != 200) {
            sendEnvelope(res, p.status, RouteTable::envelope(0, "线路不可用", nullptr));
            return finish(p.status);
        }
    }

    // Comes after the probe, so a probe that was already answered with an error does not ask for a
    // fault.
    const std::optional<Fault> fault = m_faults.take(path, request.params);
    if (fault) {
        entry["fault"] = fault->name();
        if (fault->delayMs > 0 && !pause(fault->delayMs))
            return finish(0);
        // The cases that return do so before the handler runs, so such a call has none of its
        // effects, for example no coins are taken.
        switch (fault->kind) {
        case Fault::Kind::Refusal:
            sendEnvelope(res, 200, RouteTable::envelope(0, fault->msg, nullptr));
            return finish(200);
        case Fault::Kind::NotFound:
            sendEnvelope(res, 404, RouteTable::envelope(0, fault->msg, nullptr));
            return finish(404);
        case Fault::Kind::BadGateway:
            res.status = 502;
            res.set_content(kBadGatewayPage, "text/html");
            return finish(502);
        case Fault::Kind::Html:
            res.set_content(kHtmlPage, "text/html; charset=utf-8");
            return finish(200);
        case Fault::Kind::TopLevelArray:
            res.set_content(R"([{"status":1,"msg":"","data":null}])", kJson);
            return finish(200);
        case Fault::Kind::DataNotText:
            res.set_content(R"({"data":12345})", kJson);
            return finish(200);
        case Fault::Kind::TokenInvalid:
            sendEnvelope(res, 200, RouteTable::envelope(0, "token无效", nullptr));
            return finish(200);
        case Fault::Kind::Oversize:
        case Fault::Kind::OversizeChunked:
            // The log entry is written before the body is produced; m_oversizeSent tells how much
            // of it really went out.
            sendOversize(res, fault->bytes, fault->kind == Fault::Kind::OversizeChunked,
                         &m_oversizeSent);
            return finish(200);
        // These kinds need the handler's reply and are applied to it below.
        case Fault::Kind::None:
        case Fault::Kind::EnvelopeDataNumber:
        case Fault::Kind::NoCursor:
            break;
        }
    }

    // find returns a copy, so replacing the route meanwhile does not disturb this call.
    const auto handler = m_routes.find(path);
    if (!handler) {
        entry["error"] = "no such route";
        sendEnvelope(res, 404, RouteTable::envelope(0, "接口不存在", nullptr));
        return finish(404);
    }
    RouteTable::Reply reply;
    // A standard exception from a handler becomes a plain 500 with its text in the log only.
    try {
        reply = (*handler)(request);
    } catch (const std::exception& e) {
        entry["error"] = std::string("handler failed: ") + e.what();
        sendPlain(res, 500, "服务器内部错误");
        return finish(500);
    }
    if (fault && fault->kind == Fault::Kind::EnvelopeDataNumber)
        reply.envelope["data"] = 12345;
    if (fault && fault->kind == Fault::Kind::NoCursor) {
        // Erasing a key from a value that is not an object throws, hence the test; a null "data"
        // passes through unchanged.
        Json& data = reply.envelope["data"];
        if (data.is_object())
            data.erase("last_ix");
    }
    sendEnvelope(res, reply.httpStatus, reply.envelope);
    finish(reply.httpStatus);
}
