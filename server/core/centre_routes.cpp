/*
 * Wraps handlers that are already registered: it looks up a route, keeps a copy of its handler and
 * registers a new one under the same path. An inner layer completes the demo content before the
 * original handler runs, and outer layers rewrite picture messages or change the exchange and
 * payment replies. The reply modes live in a process-wide map keyed by server address and are read
 * at each request, so a test can switch them after install. That map and the content have separate
 * mutexes.
 */
#include "core/centre_routes.h"

#include "core/demo_content.h"
#include "core/route_table.h"
#include "core/standin_server.h"

#include <map>
#include <mutex>

namespace {

// The defaults are the normal answers, so a server without an entry behaves like one that was
// reset.
struct Modes {
    CentreRoutes::Exchange exchange = CentreRoutes::Exchange::Normal;
    CentreRoutes::Paying paying = CentreRoutes::Paying::Normal;
};

std::mutex& modesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Use it only with modesMutex held. Since the key is an address, an entry outlives its server
// unless reset is called, and a later server at the same address would inherit it.
std::map<const StandinServer*, Modes>& modes() {
    static std::map<const StandinServer*, Modes> held;
    return held;
}

// Returns a copy, so the lock is released before the handler does its work. find is used rather
// than operator[] so that reading adds no entry.
Modes modesOf(const StandinServer& server) {
    std::lock_guard lock(modesMutex());
    const auto it = modes().find(&server);
    return it == modes().end() ? Modes() : it->second;
}

// Doubles as the mark that seeding has been done, so its text must be the same where it is added
// and where it is looked for.
constexpr const char* kFirstQuestion = "你好，我想问一下会员到期以后怎么续费？";

// The content is made only when the server starts, after the routes are installed, so the
// conversation and the records are completed at their first use.
void seedConversation(DemoContent& c) {
    // The chat of 1001 stands for the whole seeding: once the question is there, neither the chats
    // nor the orders and movements below are added again. The caller must hold the content's
    // mutex.
    for (const Json& message : c.chats[1001])
        if (message.value("message", std::string()) == kFirstQuestion)
            return;
    const std::string picture = c.files + "/img/chat/welcome.jpg";
    for (long long uid : {1001LL, 1002LL, 1003LL}) {
        auto& chat = c.chats[uid];
        // The last argument is the age in seconds; the calls below pass falling values so that the
        // conversation is stored oldest first.
        const auto add = [&](int status, int type, const std::string& message, long long ago) {
            chat.push_back({{"status", status},
                            {"messageType", type},
                            {"message", message},
                            {"createdAt", DemoContent::timeText(ago)}});
        };
        add(1, 1, kFirstQuestion, 86400);
        add(2, 1,
            "续费在会员中心操作，说明见 https://www.orvane.net/help/vip 和 "
            "https://www.orvane.net/help/pay?from=app&amp;tab=2 两页",
            86000);
        add(1, 2, picture + "??640_480", 85000);
        add(2, 2, picture + "??0_0", 84000);
        add(1, 2, picture + "??x_y", 83000);
        add(2, 1, "收到截图了。支付页打不开时请换浏览器打开 https://pay.orvane.net/cashier 再试",
            82000);
    }

    // A second and a third page of coin orders and of coin movements for chen_mo (1002): 18
    // of each, appended after the older seeds.
    for (int i = 0; i < 17; ++i) {
        const long long id = c.newId();
        // The coins cycle through 100, 200, 300 and 400, and the price is a tenth of them: i = 1
        // gives 200 coins for "20.00".
        const int coins = (i % 4 + 1) * 100;
        c.orders[1002].push_back({{"id", id},
                                  {"order_no", "OV" + std::to_string(id) + "88"},
                                  {"descp", std::to_string(coins) + "金币"},
                                  {"amount", std::to_string(coins / 10) + ".00"},
                                  {"created_at", DemoContent::timeText((30 + i) * 86400LL)},
                                  {"status_text", i % 5 == 3 ? "已取消" : "已完成"},
                                  {"_type", "2"}});
        // Even rows are recharges of type 1, odd rows episode unlocks of type 2. Each movement
        // takes an id of its own, apart from the order made in the same pass.
        Json move = {{"id", c.newId()},
                     {"source_str", i % 2 ? "短剧解锁" : "金币充值"},
                     {"type", i % 2 ? 2 : 1},
                     {"coin", coins},
                     {"desc", i % 2 ? "《城市夜归人》第" + std::to_string(i + 1) + "集"
                                    : std::to_string(coins) + "金币套餐"},
                     {"created_at", DemoContent::timeText((30 + i) * 86400LL)}};
        // Three unlock rows, i = 5, 7 and 9, each lack a different key, which gives the client
        // records with missing fields to read.
        if (i == 5)
            move.erase("source_str");
        if (i == 7)
            move.erase("desc");
        if (i == 9)
            move.erase("type");
        c.spending[1002].push_back(std::move(move));
    }
}

void ensureSeeded(StandinServer& server) {
    DemoContent* content = server.content();
    // Without content there is nothing to complete, and the wrapped handler still gets the
    // request.
    if (!content)
        return;
    // The lock ends with this function, before the wrapped handler runs, so that handler can take
    // the same mutex without blocking itself.
    std::lock_guard lock(content->mutex);
    seedConversation(*content);
}

} // namespace

void CentreRoutes::install(StandinServer& server) {
    RouteTable& routes = server.routes();
    // A path without a route is skipped. The handler is captured by value, because the add
    // replaces the very entry it was found in. The wrappers further down find these seeded
    // handlers, so this loop must stay first.
    for (const char* path :
         {"/api/message/feedback", "/api/message/feeding", "/api/order/orderList",
          "/api/user/listMoneyDetail", "/api/order/exchange", "/api/order/createPaying"})
        if (auto normal = routes.find(path))
            routes.add(path, [&server, normal = *normal](const RouteTable::Request& r) {
                ensureSeeded(server);
                return normal(r);
            });
    // A picture is sent as the path the image upload stored; the conversation lists it under
    // its full address.
    if (auto feeding = routes.find("/api/message/feeding"))
        routes.add("/api/message/feeding",
                   [&server, normal = *feeding](const RouteTable::Request& r) {
                       const Json& content = r.params.value("content", Json());
                       // Only the number 2 as type together with a path starting with "/" is
                       // rewritten. Texts and pictures that already have a full address pass
                       // unchanged.
                       if (r.params.value("type", Json()) != Json(2) || !content.is_string() ||
                           content.get<std::string>().rfind('/', 0) != 0)
                           return normal(r);
                       // The request is const, so the full address goes into a copy: "/img/a.jpg"
                       // becomes the files URL followed by "/img/a.jpg".
                       RouteTable::Request full = r;
                       full.params["content"] = server.filesUrl() + content.get<std::string>();
                       return normal(full);
                   });
    if (auto exchange = routes.find("/api/order/exchange")) {
        routes.add("/api/order/exchange",
                   [&server, normal = *exchange](const RouteTable::Request& r) {
                       switch (modesOf(server).exchange) {
                       // Returns without calling the wrapped handler, which is why nothing is
                       // charged.
                       case Exchange::RefusedNull:
                           return RouteTable::refuse("兑换失败：商品已下架");
                       case Exchange::OkNullData: {
                           // The charge happens first and only a successful reply loses its data;
                           // a refusal for too low a balance goes out as it is.
                           RouteTable::Reply reply = normal(r);
                           if (reply.envelope.value("status", 0) == 1)
                               reply.envelope["data"] = nullptr;
                           return reply;
                       }
                       case Exchange::Normal:
                           break;
                       }
                       return normal(r);
                   });
    }
    if (auto paying = routes.find("/api/order/createPaying")) {
        routes.add(
            "/api/order/createPaying", [&server, normal = *paying](const RouteTable::Request& r) {
                const Paying mode = modesOf(server).paying;
                // Decided before the wrapped handler runs, so no order is created.
                if (mode == Paying::Refused)
                    return RouteTable::Reply{
                        RouteTable::envelope(0, "支付通道维护中，请稍后再试", nullptr), 200};
                RouteTable::Reply reply = normal(r);
                // A refused order, or one whose data is not an object, is passed on as it is;
                // setting "payUrl" below relies on data being an object.
                if (reply.envelope.value("status", 0) != 1 || !reply.envelope["data"].is_object())
                    return reply;
                // The order exists in both variants: one keeps the other fields beside an empty
                // "payUrl", the other drops them all.
                if (mode == Paying::EmptyUrl)
                    reply.envelope["data"]["payUrl"] = "";
                else if (mode == Paying::NoUrl)
                    reply.envelope["data"] = Json::object();
                return reply;
            });
    }
}

void CentreRoutes::setExchange(StandinServer& server, Exchange mode) {
    std::lock_guard lock(modesMutex());
    // operator[] creates the entry with normal defaults when needed, so setting one mode leaves
    // the other as it was.
    modes()[&server].exchange = mode;
}

void CentreRoutes::setPaying(StandinServer& server, Paying mode) {
    std::lock_guard lock(modesMutex());
    modes()[&server].paying = mode;
}

void CentreRoutes::reset(StandinServer& server) {
    std::lock_guard lock(modesMutex());
    modes().erase(&server);
}
