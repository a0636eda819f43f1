/*
 * Registers the handlers of several "/api/home/..." routes. Each handler that needs parameters or
 * a login tests them first and answers a refusal before it changes any demo content. The upload
 * handler keeps a reference to the server, which therefore has to outlive the route; the others
 * work only on the content and call they are given.
 */
#include "core/home_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/standin_server.h"
#include "core/upload_routes.h"
#include "core/user_table.h"

#include <chrono>

namespace {

using Reply = RouteTable::Reply;

// A grant of 0 coins or 0 days means the code does not give that kind of reward.
struct RedeemCode {
    const char* code;
    long long coins;
    int vipDays;
    const char* what;
};

// Codes must be in capitals, since the exchange route raises the input to capitals before
// comparing.
const RedeemCode kCodes[] = {{"COIN100", 100, 0, "100 金币"},
                             {"ORVANE2026", 50, 0, "50 金币"},
                             {"VIP7DAY", 0, 7, "7 天会员"}};

} // namespace

void HomeRoutes::install(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/home/click_report", [](DemoContent&, const DemoCall& call) {
        if (!call.has("id") || !call.has("type"))
            return RouteTable::refuse("参数错误");
        return RouteTable::ok({{"id", call.params()["id"]}, {"type", call.params()["type"]}});
    });

    add("/api/home/domainCheckReport", [](DemoContent&, const DemoCall& call) {
        // An absent "list" becomes null and fails the array test like a wrong type.
        const Json list = call.params().value("list", Json());
        if (!list.is_array())
            return RouteTable::refuse("参数错误");
        // One malformed entry refuses the whole report; an empty list passes and answers 0.
        for (const auto& e : list)
            if (!e.is_object() || !e.value("url", Json()).is_string() ||
                !e.value("code", Json()).is_number_integer())
                return RouteTable::refuse("参数错误");
        return RouteTable::ok({{"received", list.size()}});
    });

    add("/api/home/getContactList", [](DemoContent& c, const DemoCall&) {
        return RouteTable::ok({{"office_contact", {{"data", c.contactGroups}}}});
    });

    add("/api/home/r2upload_info", [&server](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
        // The fresh id keeps names apart: user 1001 with id 57 gets "u1001_57.mp4". The same name
        // goes into both addresses below, so the upload and its public link agree.
        const std::string name =
            "u" + std::to_string(call.uid()) + "_" + std::to_string(c.newId()) + ".mp4";
        Json data = Json::object();
        data["uploadUrl"] = UploadRoutes::presignedUrl(server.filesUrl(), name, seconds + 3600);
        data["UploadName"] = name;
        data["publicUrl"] = server.filesUrl() + UploadRoutes::kPublicVideoPrefix + name;
        return RouteTable::ok(std::move(data));
    });

    add("/api/home/exchange", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        std::string cdk = call.text("cdk");
        // toupper is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        for (auto& ch : cdk)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        for (const RedeemCode& r : kCodes) {
            if (cdk != r.code)
                continue;
            // insert tests and records in one step. The key joins the user and the capitalised
            // code, so "coin100" after "COIN100" is a repeat, while another user can still redeem
            // it.
            if (!c.redeemed.insert({call.uid(), cdk}).second)
                return RouteTable::refuse("该兑换码已使用");
            c.users.update(call.uid(), [&](Json& u) {
                u["money"] = u.value("money", 0LL) + r.coins;
                if (r.vipDays) {
                    // A higher level is kept: 0 becomes 1, 3 stays 3. The title is likewise only
                    // filled in when empty.
                    u["vip_level"] = std::max(1, u.value("vip_level", 0));
                    if (u.value("vip_str", std::string()).empty())
                        u["vip_str"] = "体验会员";
                    u["expired_at"] = DemoContent::timeText(-r.vipDays * 86400LL);
                }
            });
            // A code that grants only membership days leaves no coin record.
            if (r.coins)
                c.addSpending(call.uid(), 1, r.coins, "兑换码", cdk);
            return Reply{
                RouteTable::envelope(1, std::string("兑换成功，获得") + r.what, {{"cdk", cdk}}),
                200};
        }
        return RouteTable::refuse("兑换码无效");
    });
}
