/*
 * Serves what lies beside the API: demo files, the payment page and the admin endpoints that steer
 * the server during tests. installFiles registers the routes, and handleFile, handleCashier and
 * handleAdmin answer them. A file request may be delayed or held before it is looked up, and its
 * delivery may be whole, chunked or cut off. The settings that handleAdmin changes, such as
 * faults, probes and the backup text, take effect on later requests. Files and payments are
 * logged, admin calls are not.
 */
#include "core/standin_server.h"

#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/envelope_codec.h"
#include "core/payment_routes.h"
#include "core/standin_internal.h"
#include "core/upload_routes.h"

#include <httplib.h>

#include <algorithm>
#include <memory>

using namespace StandinReplies;

namespace {

// The largest upload with its form around it.
constexpr size_t kMaxUpload = UploadRoutes::kMaxVideoBytes + (size_t(1) << 20);

// Serves a file by the delivery chosen for it.
void sendFile(httplib::Response& res, const std::string& bytes, const std::string& contentType,
              StandinServer::Delivery delivery) {
    using Delivery = StandinServer::Delivery;
    if (delivery == Delivery::Whole) {
        res.set_content(bytes, contentType);
        return;
    }
    // The providers below run after sendFile has returned and the caller's lock is gone, so they
    // share a copy of the bytes instead of pointing into the file map.
    auto shared = std::make_shared<const std::string>(bytes);
    if (delivery == Delivery::Chunked) {
        res.set_chunked_content_provider(
            contentType, [shared](size_t offset, httplib::DataSink& sink) {
                if (offset >= shared->size()) {
                    sink.done();
                    return true;
                }
                // Pieces of at most 16 KiB: a file of 40000 bytes goes out as 16384, 16384 and
                // 7232.
                const size_t n = std::min<size_t>(16 * 1024, shared->size() - offset);
                return sink.write(shared->data() + offset, n);
            });
        return;
    }
    // Cut off: the whole length is announced, half of the body goes out, then the connection
    // closes.
    const size_t half = shared->size() / 2;
    // A file of 1001 bytes is announced as 1001, but 500 are sent; the next call then finds offset
    // 500 and returns false, which makes the library drop the connection.
    res.set_content_provider(shared->size(), contentType,
                             [shared, half](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (offset >= half)
                                     return false;
                                 const size_t n = std::min(length, half - offset);
                                 return sink.write(shared->data() + offset, n);
                             });
}

// Parses without exceptions: malformed or empty text gives a discarded value, which is not an
// object, so the caller's is_object test catches it.
Json bodyJson(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

} // namespace

// The library tries routes in the order they were added, so the catch-all for GET must stay last
// or it would hide the admin pages and any GET routes of the uploads.
void StandinServer::installFiles(Listener& l) {
    l.http->set_payload_max_length(kMaxUpload);
    l.http->Post(R"(/pay/.+)", [this](const httplib::Request& req, httplib::Response& res) {
        handleCashier(req, res);
    });
    const auto admin = [this](const httplib::Request& req, httplib::Response& res) {
        handleAdmin(req, res);
    };
    l.http->Get("/admin/log", admin);
    l.http->Get("/admin/mail", admin);
    // Covers every admin path for POST, while GET reaches just the two above; other GET paths
    // under /admin/ are treated as files.
    l.http->Post(R"(/admin/.*)", admin);
    m_uploads.install(*l.http, *this);
    l.http->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        handleFile(req, res);
    });
}

void StandinServer::handleFile(const httplib::Request& req, httplib::Response& res) {
    // Only POST is registered for the payment page, so opening it with GET arrives here. It is
    // passed on before the counting and is not part of the file figures.
    if (req.path.rfind("/pay/", 0) == 0)
        return handleCashier(req, res);
    const int inFlight = ++m_filesInFlight;
    // Raises the peak without a lock. A failed exchange reloads `peak`: with 3 in flight and a
    // peak of 2 that another thread has just raised to 4, the loop sees 4 and stops.
    for (int peak = m_filesInFlightPeak.load();
         inFlight > peak && !m_filesInFlightPeak.compare_exchange_weak(peak, inFlight);) {
    }
    // Takes this request off the count on every way out, an exception included.
    struct Leave {
        std::atomic<int>& count;
        ~Leave() { --count; }
    } leave{m_filesInFlight};
    int delayMs = 0;
    {
        // The delay is copied out so that the wait happens without the lock and other files can
        // still be served.
        std::lock_guard lock(m_mutex);
        if (const auto it = m_fileDelays.find(req.path); it != m_fileDelays.end())
            delayMs = it->second;
    }
    if (delayMs > 0)
        pause(delayMs);
    {
        std::unique_lock lock(m_stopMutex);
        // A held path waits until it leaves m_fileHolds or the server stops. Both conditions are
        // read under m_stopMutex, and whoever changes them must notify m_stopCv to wake the
        // request.
        m_stopCv.wait(lock, [&] { return m_stopping || !m_fileHolds.contains(req.path); });
    }
    Json entry = StandinReplies::fileEntry(req, req.path);
    res.status = 200;
    {
        std::lock_guard lock(m_mutex);
        // Tested before the file map, so a stored file of this name is not served. A text that was
        // set wins, even an empty one; otherwise the first line's address is given with its actual
        // port.
        if (req.path == "/line.txt") {
            const std::string text = m_backupTextSet || m_lines.empty()
                                         ? m_backupText
                                         : "https://" + std::string(kHost) + ":" +
                                               std::to_string(m_lines.front()->port) + kApiPrefix +
                                               "\n";
            res.set_content(text, "text/plain; charset=utf-8");
        } else if (const auto it = m_fileMap.find(req.path); it != m_fileMap.end()) {
            sendFile(res, it->second.bytes, it->second.contentType, it->second.delivery);
        } else {
            res.status = 404;
            res.set_content("not found", "text/plain");
        }
    }
    entry["status"] = res.status;
    m_log.append(entry);
}

void StandinServer::handleCashier(const httplib::Request& req, httplib::Response& res) {
    // The payment page that an online order opens in the browser; its button pays the order.
    const std::string no = req.path.substr(5);
    // GET only shows the order, POST pays it. The lookup and the payment share one lock, so the
    // order cannot change between them.
    bool known = true;
    bool paid = false;
    std::string what;
    if (m_content) {
        std::lock_guard lock(m_content->mutex);
        known = m_content->pendingPayments.count(no) > 0;
        if (known && req.method == "POST")
            paid = PaymentRoutes::completePayment(*m_content, no, &what);
    } else {
        known = false;
    }
    // The number comes from the address and is written into the page, so only letters and digits
    // are kept: "A-1<b>" becomes "A1b". The lookup above uses the number as it came.
    std::string safeNo;
    for (char c : no)
        if (std::isalnum(static_cast<unsigned char>(c)))
            safeNo += c;
    std::string body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvane 收银台</title>"
        "</head><body style=\"font-family:sans-serif;text-align:center\">";
    // A known order that was not paid, whether by GET or by a POST that did not complete, gets the
    // form with the button.
    if (paid)
        body += "<h2>支付成功</h2><p>" + what + " 已到账，请回到应用查看。</p>";
    else if (!known)
        body += "<h2>订单不存在或已支付</h2>";
    else
        body +=
            "<h2>Orvane 收银台</h2><p>订单号 " + safeNo +
            "</p><form method=\"post\"><button type=\"submit\">确认支付（演示）</button></form>";
    body += "</body></html>";
    res.status = known || paid ? 200 : 404;
    res.set_content(body, "text/html; charset=utf-8");
    Json entry = StandinReplies::fileEntry(req, req.path);
    entry["status"] = res.status;
    m_log.append(entry);
}

void StandinServer::handleAdmin(const httplib::Request& req, httplib::Response& res) {
    // "ok" is derived from the status, so it is true for 200 alone; `msg` carries the reason of a
    // refusal.
    const auto answer = [&](int status, const std::string& msg) {
        Json out = Json::object();
        out["ok"] = status == 200;
        out["msg"] = msg;
        res.status = status;
        res.set_content(EnvelopeCodec::dump(out), kJson);
    };
    // The endpoints down to the clearing of faults need no body and must stay ahead of the JSON
    // check, which would refuse an empty one.
    if (req.path == "/admin/log") {
        if (req.method == "GET")
            return res.set_content(m_log.jsonLines(), "application/x-ndjson");
        return answer(405, "GET only");
    }
    if (req.path == "/admin/mail") {
        // The mailbox of the demo: what the site would have mailed, one line each.
        std::string text;
        // Without demo content the text stays empty and the answer is the same as for an empty
        // mailbox.
        if (m_content) {
            std::lock_guard lock(m_content->mutex);
            for (const Json& mail : m_content->mails)
                text += mail.value("at", std::string()) + "  " + mail.value("to", std::string()) +
                        "  " + mail.value("code", std::string()) + "\n";
        }
        if (text.empty())
            text = "no mail yet\n";
        return res.set_content(text, "text/plain; charset=utf-8");
    }
    if (req.path == "/admin/log/clear") {
        m_log.clear();
        return answer(200, "");
    }
    if (req.path == "/admin/faults/clear") {
        m_faults.clearAll();
        return answer(200, "");
    }
    // From here on a JSON object is required, so an unknown endpoint with a malformed body is
    // answered with 400 and not 404.
    const Json body = bodyJson(req.body);
    if (!body.is_object())
        return answer(400, "a JSON object is expected");
    if (req.path == "/admin/fault") {
        const std::string path = body.value("path", std::string());
        const std::string setting = body.value("setting", std::string());
        if (path.empty())
            return answer(400, "\"path\" is missing");
        // A missing setting means the same as "none": the fault of that path is removed.
        if (setting.empty() || setting == "none") {
            m_faults.clear(path);
            return answer(200, "");
        }
        std::string why;
        const auto fault = Fault::parse(setting, &why);
        if (!fault)
            return answer(400, why);
        m_faults.set(path, *fault);
        return answer(200, "");
    }
    if (req.path == "/admin/probe") {
        // Read as plain JSON so that a wrong type can be answered with 400; asking for an int
        // directly would throw. With three lines the accepted indexes are 0 to 2.
        const Json line = body.value("line", Json());
        const auto p = ProbeBehaviour::parse(body.value("setting", std::string()));
        if (!line.is_number_integer() || line.get<int>() < 0 || line.get<int>() >= lineCount())
            return answer(400, "\"line\" must be a line index");
        if (!p)
            return answer(400, "bad probe behaviour");
        setProbe(line.get<int>(), *p);
        return answer(200, "");
    }
    if (req.path == "/admin/version") {
        if (!body.value("newer", Json()).is_boolean())
            return answer(400, "\"newer\" must be true or false");
        // False passes a null patch in place of the one for a newer version.
        setConfigPatch(body["newer"].get<bool>() ? DemoRoutes::newerVersionPatch() : Json());
        return answer(200, "");
    }
    if (req.path == "/admin/backup") {
        if (!body.value("text", Json()).is_string())
            return answer(400, "\"text\" must be a text");
        setBackupListText(body["text"].get<std::string>());
        return answer(200, "");
    }
    if (req.path == "/admin/chat") {
        // A service-desk message in a user's chat, to see what the client makes of any text:
        // "message" as given, or "picture": "W_H", the demo's chat picture naming that size.
        if (!m_content)
            return answer(400, "the chat needs the demo content");
        const auto user = m_users.byUsername(body.value("user", std::string()));
        if (!user)
            return answer(400, "\"user\" must be a demo user's name");
        const Json picture = body.value("picture", Json());
        const Json message = body.value("message", Json());
        // Equal results mean that both or neither are texts, and either case is refused.
        if (picture.is_string() == message.is_string())
            return answer(400, "either \"message\" or \"picture\" must be a text");
        // A "message" can be sent as a picture too, with "type" 2; its text is then used as the
        // picture's address without change.
        const bool isPicture = picture.is_string() || body.value("type", Json()) == Json(2);
        std::lock_guard lock(m_content->mutex);
        const std::string text = picture.is_string() ? m_content->files + "/img/chat/welcome.jpg" +
                                                           "??" + picture.get<std::string>()
                                                     : message.get<std::string>();
        m_content->chats[user->value("uid", 0LL)].push_back(
            {{"status", 2},
             {"messageType", isPicture ? 2 : 1},
             {"message", text},
             {"createdAt", DemoContent::timeText(0)}});
        return answer(200, text);
    }
    answer(404, "no such admin endpoint");
}
