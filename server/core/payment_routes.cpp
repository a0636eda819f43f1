/*
 * Handles product lists, online orders, coin exchanges, withdrawals and creators' clubs on the
 * shared DemoContent. An online purchase takes two steps: createPaying stores an open order and a
 * pendingPayments entry under the same number, and completePayment later finds that entry, grants
 * the product, marks the order done and removes the entry. A purchase from the coin balance is
 * finished within one request instead. Handlers that spend a balance keep one order: check the
 * request, test and deduct inside a single users.update call, then write the records, so a refused
 * request changes no balance.
 */
#include "core/payment_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/standin_server.h"
#include "core/user_table.h"

#include <algorithm>

namespace {

using Reply = RouteTable::Reply;

// Looks the id up among the memberships first, then among the coin packs, and reports through
// `vip` which list it came from. `vip` must not be null and is written only on a match. The result
// points into the content's own list, so it holds only while that list is unchanged; null means no
// product has the id.
const Json* product(const DemoContent& c, long long id, bool* vip) {
    for (const auto& p : c.vipProducts)
        if (p["id"] == id) {
            *vip = true;
            return &p;
        }
    for (const auto& p : c.coinProducts)
        if (p["id"] == id) {
            *vip = false;
            return &p;
        }
    return nullptr;
}

// Gives `uid` what the product sells: membership days or coins.
void grant(DemoContent& c, long long uid, const Json& p, bool vip) {
    c.users.update(uid, [&](Json& u) {
        if (vip) {
            // The higher level wins, so a level 3 member who buys a level 1 product stays at 3.
            // The label and the picture come from the product just bought.
            const int level = p["vip_level"].get<int>();
            u["vip_level"] = std::max(level, u.value("vip_level", 0));
            u["vip_str"] = p["vip_str"];
            u["vip_bg"] = c.files + "/img/vip/level" + std::to_string(level) + ".png";
            // timeText(0) stands for the present in this file and its argument counts seconds
            // backwards, so the negative value gives a future time: 30 days become -2592000.
            u["expired_at"] = DemoContent::timeText(-p["vip_days"].get<long long>() * 86400);
        } else {
            // The bonus is credited with the coins paid for: a pack of 100 with 20 given adds 120
            // to both fields. A missing field counts as 0.
            const long long coins = p["coins"].get<long long>() + p["give_coins"].get<long long>();
            u["money"] = u.value("money", 0LL) + coins;
            u["coins"] = u.value("coins", 0LL) + coins;
        }
    });
    // Coin packs are logged here as kind 1. A membership bought with coins is logged by the
    // exchange handler as kind 2, because only that handler knows the purchase was paid from the
    // balance.
    if (!vip)
        c.addSpending(uid, 1, p["coins"].get<long long>() + p["give_coins"].get<long long>(),
                      "金币充值", p["pname"].get<std::string>());
}

// Builds the record without storing it; the caller puts it into the user's list. The number is
// made from the fresh id, so id 60 gives "OV6088". `_type` is an internal mark, "1" for
// memberships and "2" for coin packs, which orderList filters by and strips.
Json newOrder(DemoContent& c, const Json& p, bool vip, const std::string& state) {
    const long long id = c.newId();
    return {{"id", id},
            {"order_no", "OV" + std::to_string(id) + "88"},
            {"descp", p["pname"]},
            {"amount", p["promo_price_yuan"]},
            {"created_at", DemoContent::timeText(0)},
            {"status_text", state},
            {"_type", vip ? "1" : "2"}};
}

} // namespace

bool PaymentRoutes::completePayment(DemoContent& c, const std::string& orderNo, std::string* what) {
    const auto it = c.pendingPayments.find(orderNo);
    if (it == c.pendingPayments.end())
        return false;
    const long long uid = it->second["uid"].get<long long>();
    bool vip = false;
    // The product is looked up again by id, since the pending entry holds just the id. If it is no
    // longer on sale, the function returns before anything is granted and the entry stays pending.
    const Json* p = product(c, it->second["product_id"].get<long long>(), &vip);
    if (!p)
        return false;
    grant(c, uid, *p, vip);
    // The stored order is found by its number in the buyer's list and changed in place, so its
    // next listing shows it as completed.
    for (auto& o : c.orders[uid])
        if (o["order_no"] == orderNo)
            o["status_text"] = "已完成";
    // `what` may be null when the caller has no use for the product's name.
    if (what)
        *what = (*p)["pname"].get<std::string>();
    // Erasing comes last because `it` is read above. It also makes the payment count once: a
    // second call with the same number finds no entry and returns false without granting again.
    c.pendingPayments.erase(it);
    return true;
}

namespace {

// Products, payments, coin exchanges and the order records.
void installOrders(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/order/goodsList", [](DemoContent& c, const DemoCall& call) {
        // Type 2 asks for the coin packs; a missing type or any other number gives the
        // memberships.
        if (call.integer("type", 1) == 2)
            return RouteTable::ok(
                {{"product", c.coinProducts},
                 {"product_coins_text",
                  "1. 金币可用于解锁短剧、加入会员圈；\n2. 充值后一般一分钟内到账；\n3. "
                  "金币不可提现、不可转让。"}});
        return RouteTable::ok(
            {{"product", c.vipProducts},
             {"product_vip_text",
              "1. 会员权益在支付成功后立即生效；\n2. 金币余额支付会直接扣除金币；\n"
              "3. 如有疑问请联系在线客服。"}});
    });

    // The server is captured by reference because the payment address is built from filesUrl at
    // the time of the request, so the server must outlive its routes.
    add("/api/order/createPaying", [&server](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        bool vip = false;
        const Json* p = product(c, call.integer("product_id", -1), &vip);
        if (!p)
            return RouteTable::refuse("商品不存在");
        // The channel must be among those the product itself lists. "money" is turned down even if
        // listed, because balance payments go through the exchange handler; accepting it here
        // would leave an order waiting for an online payment.
        const std::string way = call.text("pay_way");
        bool offered = false;
        for (const auto& ch : (*p)["pay"])
            offered = offered || (ch["channel"] == way && way != "money");
        if (!offered)
            return RouteTable::refuse("该支付方式暂不可用");
        Json order = newOrder(c, *p, vip, "待支付");
        const std::string no = order["order_no"];
        // New orders go to the front, so the list reads newest first.
        c.orders[call.uid()].insert(c.orders[call.uid()].begin(), order);
        // This entry is what completePayment searches for. It keeps the buyer's uid, as that
        // function is given nothing but the order number.
        c.pendingPayments[no] = {{"uid", call.uid()}, {"product_id", (*p)["id"]}};
        return RouteTable::ok(
            {{"payUrl", server.filesUrl() + "/pay/" + no}, {"order_no", no}, {"pay_way", way}});
    });

    add("/api/order/exchange", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        bool vip = false;
        const Json* p = product(c, call.integer("product_id", -1), &vip);
        if (!p)
            return RouteTable::refuse("商品不存在");
        // Coin packs cannot be bought with coins. The refusal is an envelope with code 0 and an
        // empty object as its data.
        if (!vip)
            return Reply{RouteTable::envelope(0, "金币套餐请选择在线支付", Json::object()), 200};
        const long long cost = (*p)["coins"].get<long long>();
        // -1 marks a payment that did not happen. A successful one leaves 0 or more, so spending
        // the whole balance still counts: 500 coins at a cost of 500 leave 0.
        long long left = -1;
        // Balance check and deduction share one update, so the amount tested is the amount
        // reduced. With too few coins the user is left as it was.
        c.users.update(call.uid(), [&](Json& u) {
            const long long money = u.value("money", 0LL);
            if (money >= cost) {
                left = money - cost;
                u["money"] = left;
            }
        });
        if (left < 0)
            return Reply{RouteTable::envelope(0, "金币余额不足，请先充值", Json::object()), 200};
        // Reached only after the coins are taken. The order is stored as completed at once, with
        // no pendingPayments entry, so completePayment cannot grant it a second time.
        grant(c, call.uid(), *p, true);
        c.orders[call.uid()].insert(c.orders[call.uid()].begin(), newOrder(c, *p, true, "已完成"));
        c.addSpending(call.uid(), 2, cost, "购买会员", (*p)["pname"].get<std::string>());
        return Reply{RouteTable::envelope(1, "兑换成功", {{"money", left}}), 200};
    });

    add("/api/order/orderList", [](DemoContent& c, const DemoCall& call) {
        // The type is compared as text because `_type` is stored as "1" or "2". A request without
        // a matching type gets an empty page.
        const std::string type = call.text("type");
        std::vector<Json> list;
        for (const auto& o : c.orders[call.uid()])
            if (o["_type"] == type) {
                // The row is a copy, so removing `_type` leaves the stored order intact for later
                // filtering.
                Json row = o;
                row.erase("_type");
                list.push_back(row);
            }
        return RouteTable::ok(DemoContent::page(list, call.page(), call.limit()));
    });
}

// Withdrawals and their records.
void installWithdrawals(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    // A user without withdrawals gets an empty list, since the lookup creates one on first use.
    add("/api/order/listWithdraw", [](DemoContent& c, const DemoCall& call) {
        return RouteTable::ok(
            DemoContent::page(c.withdrawals[call.uid()], call.page(), call.limit(10)));
    });

    add("/api/order/withdraw", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        // 2 draws on income_money and 3 on income_royalties. The fallback 0 is neither, so a
        // missing source is refused.
        const long long from = call.integer("withdraw_from", 0);
        if (from != 2 && from != 3)
            return RouteTable::refuse("提现来源错误");
        // The card is searched only among the caller's own, so another user's card id is refused
        // like an unknown one. The pointer is used again further down, so the card list must not
        // change in between.
        const Json* card = nullptr;
        for (const auto& k : c.bankcards[call.uid()])
            if (k["id"] == call.integer("card_id", -1))
                card = &k;
        if (!card)
            return RouteTable::refuse("请选择提现账户");
        const long long amount = call.integer("amount", 0);
        if (amount < 100)
            return RouteTable::refuse("提现金额最少 100");
        const char* key = from == 2 ? "income_money" : "income_royalties";
        bool ok = false;
        // The chosen balance must cover the amount, while income_total is held at 0 or above: with
        // a balance of 300 and a total of 250, withdrawing 280 leaves 20 and 0.
        c.users.update(call.uid(), [&](Json& u) {
            const long long balance = u.value(key, 0LL);
            if (balance >= amount) {
                u[key] = balance - amount;
                u["income_total"] = std::max(0LL, u.value("income_total", 0LL) - amount);
                ok = true;
            }
        });
        if (!ok)
            return RouteTable::refuse("可提现余额不足");
        const long long id = c.newId();
        auto& list = c.withdrawals[call.uid()];
        list.insert(list.begin(), Json{{"id", id},
                                       {"amount", std::to_string(amount) + ".00"},
                                       {"status_str", "审核中"},
                                       {"updated_at", DemoContent::timeText(0)},
                                       {"created_at", DemoContent::timeText(0)},
                                       {"card", (*card)["card"]}});
        // The withdrawal also enters the income log, as type 2 where a club payment is type 1.
        // `_source` names the balance it came from, matching the key chosen above.
        auto& log = c.income[call.uid()];
        log.insert(
            log.begin(),
            Json{{"id", c.newId()},
                 {"nickname", c.member(call.uid())["nickname"]},
                 {"type", 2},
                 {"coinCnt", amount},
                 {"desc", "提现申请"},
                 {"created_at", DemoContent::timeText(0)},
                 {"snapshot_data", {{"status", 0}, {"title", "提现"}, {"descp", "提现申请已提交"}}},
                 {"source_member", {{"tag_list", Json::array()}}},
                 {"_source", from == 2 ? "post" : "royalties"}});
        return Reply{
            RouteTable::envelope(1, "提现申请已提交，预计 1 至 3 个工作日到账", {{"id", id}}), 200};
    });

    add("/api/withdraw/index", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        // The formulas are sent as text and must agree with the rule texts beside them: 200 gives
        // 200*0.05+2 = 12 for community income and 200*0.03 = 6 for royalties. min_amount repeats
        // the limit of 100 which the withdraw handler checks.
        const auto me = c.users.byUid(call.uid());
        return RouteTable::ok(
            {{"rule_coins_text",
              "1. 社区收益满 100 元可提现；\n2. 手续费为提现金额的 5% 加 2 元；\n3. "
              "1 至 3 个工作日到账。"},
             {"role_gaofei", "1. 稿费满 100 元可提现；\n2. 手续费为提现金额的 3%；\n3. 1 至 3 "
                             "个工作日到账。"},
             {"income_money", me->value("income_money", 0LL)},
             {"income_royalties", me->value("income_royalties", 0LL)},
             {"calc_formula", "$amount*0.05+2"},
             {"calc_formula_royalties", "$amount*0.03"},
             {"min_amount", 100},
             {"from_log", call.text("from_log")}});
    });
}

// Creators' clubs: prices, joining and subscriptions.
void installClubs(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/postclub/create_club", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const auto me = c.users.byUid(call.uid());
        if (me->value("auth_status", 0) != 1)
            return RouteTable::refuse("认证创作者才能开设会员圈");
        long long prices[3];
        const char* keys[] = {"month", "quarter", "year"};
        for (int i = 0; i < 3; ++i) {
            const std::string t = call.text(keys[i]);
            // Only one to nine digits reach stoll, so it cannot throw or overflow. Everything
            // else, such as an empty text, "-5" or "1.5", becomes -1 and is refused together with
            // "0" by the test below.
            prices[i] = t.size() <= 9 && !t.empty() &&
                                std::all_of(t.begin(), t.end(),
                                            [](char ch) { return ch >= '0' && ch <= '9'; })
                            ? std::stoll(t)
                            : -1;
            if (prices[i] < 1)
                return RouteTable::refuse("请输入 1 到 999999999 的金币数");
        }
        // All three prices have passed before anything is stored, so one bad price leaves the club
        // unchanged. A club id is given only the first time, 54 for uid 1004; later calls change
        // the prices and keep the id.
        c.users.update(call.uid(), [&](Json& u) {
            if (u.value("post_club_id", 0LL) <= 0)
                u["post_club_id"] = call.uid() - 950;
            u["post_club_month"] = prices[0];
            u["post_club_quarter"] = prices[1];
            u["post_club_year"] = prices[2];
        });
        return Reply{RouteTable::envelope(1, "设置成功",
                                          {{"post_club_month", prices[0]},
                                           {"post_club_quarter", prices[1]},
                                           {"post_club_year", prices[2]}}),
                     200};
    });

    add("/api/postclub/join_club", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const long long aff = call.integer("post_aff", 0);
        // The owner is held as a copy, so the price and uid read from it do not depend on the
        // table, which is updated below. An aff of 0, also the fallback, matches nobody.
        std::optional<Json> owner;
        for (const auto& u : c.users.all())
            if (aff != 0 && u.value("aff", 0LL) == aff)
                owner = u;
        if (!owner || owner->value("post_club_id", 0LL) <= 0)
            return RouteTable::refuse("该创作者还没有开设会员圈");
        const long long ownerUid = (*owner)["uid"].get<long long>();
        if (ownerUid == call.uid())
            return RouteTable::refuse("不能订阅自己的会员圈");
        // Pairs are stored as member first, owner second. Testing before the payment keeps a
        // member from being charged twice.
        if (c.clubMembers.count({call.uid(), ownerUid}))
            return RouteTable::refuse("你已经是会员了");
        const std::string type = call.text("type");
        // Maps the plan to the field create_club stored its price in; an unknown plan gives null
        // and is refused before any coins move.
        const char* key = type == "month"     ? "post_club_month"
                          : type == "quarter" ? "post_club_quarter"
                          : type == "year"    ? "post_club_year"
                                              : nullptr;
        if (!key)
            return RouteTable::refuse("请选择订阅方案");
        const long long cost = owner->value(key, 0LL);
        // As in the exchange handler, -1 means that the balance did not cover the cost.
        long long left = -1;
        c.users.update(call.uid(), [&](Json& u) {
            const long long money = u.value("money", 0LL);
            if (money >= cost) {
                left = money - cost;
                u["money"] = left;
            }
        });
        if (left < 0)
            return RouteTable::refuse("金币不足，请先充值");
        c.clubMembers.insert({call.uid(), ownerUid});
        // The owner is credited with the full cost, in the club's own total and in the two income
        // fields. income_money is the balance that a withdrawal from source 2 later draws on.
        c.users.update(ownerUid, [&](Json& u) {
            u["post_club_number_num"] = u.value("post_club_number_num", 0LL) + 1;
            u["post_club_total"] = u.value("post_club_total", 0LL) + cost;
            u["income_money"] = u.value("income_money", 0LL) + cost;
            u["income_total"] = u.value("income_total", 0LL) + cost;
        });
        const std::string nickname = c.member(call.uid())["nickname"];
        c.addSpending(call.uid(), 2, cost, "会员圈",
                      "加入" + c.member(ownerUid)["nickname"].get<std::string>() + "的会员圈");
        // The payment is recorded twice: as spending for the member above, and here as type 1
        // income for the owner, showing the member's nickname.
        auto& log = c.income[ownerUid];
        log.insert(log.begin(),
                   Json{{"id", c.newId()},
                        {"nickname", nickname},
                        {"type", 1},
                        {"coinCnt", cost},
                        {"desc", "加入会员圈"},
                        {"created_at", DemoContent::timeText(0)},
                        {"snapshot_data",
                         {{"status", 3}, {"title", "会员圈收入"}, {"descp", "加入会员圈"}}},
                        {"source_member", {{"tag_list", Json::array()}}},
                        {"_source", "post"}});
        // Content is returned only when post_id leads to a post. Otherwise it stays empty, and the
        // subscription still stands.
        std::string content;
        if (Json* p = c.post(call.integer("post_id", 0)))
            content = c.postView(*p, call.uid(), true)["content"];
        return Reply{RouteTable::envelope(1, "订阅成功", {{"content", content}, {"money", left}}),
                     200};
    });

    add("/api/postclub/list_subscribe", [](DemoContent& c, const DemoCall& call) {
        std::vector<Json> list;
        // Walks all pairs and keeps the owners whose club the caller has joined; the page size is
        // fixed at 15.
        for (const auto& [member, owner] : c.clubMembers)
            if (member == call.uid())
                list.push_back(c.publicUser(owner, call.uid()));
        return RouteTable::ok({{"list", DemoContent::page(list, call.page(), 15)}});
    });
}

} // namespace

// Each group adds its own paths and needs nothing from the other two.
void PaymentRoutes::install(StandinServer& server) {
    installOrders(server);
    installWithdrawals(server);
    installClubs(server);
}
