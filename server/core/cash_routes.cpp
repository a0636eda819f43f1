/*
 * Four handlers serve the money screens from the demo content, each looking up the caller by uid.
 * The two log handlers and the card handler build a list of their own, filter, sort or extend it
 * there, and let DemoContent::page cut out the requested part, so the stored rows keep their order
 * and fields. The rules handler has no list: it turns the request's "from_log" into an index into
 * the formula table, through formulaOf, which accepts any number.
 */
#include "core/cash_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/standin_server.h"

#include <algorithm>

using Reply = RouteTable::Reply;

namespace {

// Mode 0 is community income, every other mode royalties; modes from 2 each carry one formula
// under the royalties' key, which is the one those modes read.
const char* const kFormulas[] = {
    "$amount*0.02+(3-1)^2",
    "$amount*0.05+1",
    "$amount*0.07",
    "2*3+12*3",
    "1-2-3",
    "2^3^2",
    "-7%3",
    "7%-3",
    "2*-3^2",
    "0-3^2",
    "2-(3-5)",
    "$amount * 0.1",
    "$amount/0",
    "",
    "$amount*x",
    "(1+2",
    "1.2.3+1",
    "$amount*50000",
};

constexpr long long kDay = 86400;

// Only this uid gets the generated rows below; for any other, both helpers return an empty vector
// and the handlers show just the stored content.
const long long kCreator = 1002;

// Older rows of the demo creator, after the content's own: enough to page through.
std::vector<Json> olderWithdrawals(long long uid) {
    std::vector<Json> rows;
    if (uid != kCreator)
        return rows;
    static const char* const states[] = {"成功", "审核中", "已退回", "成功"};
    // Twelve rows with ids 900100 to 900111 and amounts from 100.00 to 650.00. The time offset
    // grows with i, from 14 days for the first row, so the list runs from newer to older.
    for (int i = 0; i < 12; ++i)
        rows.push_back({{"id", 900100 + i},
                        {"amount", std::to_string(100 + i * 50) + ".00"},
                        {"status_str", states[i % 4]},
                        {"updated_at", DemoContent::timeText((14 + i) * kDay)},
                        {"created_at", DemoContent::timeText((15 + i) * kDay)},
                        {"card", "6225880123456789"}});
    return rows;
}

std::vector<Json> olderPostIncome(long long uid) {
    std::vector<Json> rows;
    if (uid != kCreator)
        return rows;
    static const char* const names[] = {"林小雨", "赵然", "苏晚", "周晴"};
    for (int i = 0; i < 10; ++i) {
        // Every fifth row, i = 4 and i = 9, is a withdrawal of 200 coins; the rest are income, for
        // example 50 coins at i = 2.
        const int type = i % 5 == 4 ? 2 : 1;
        rows.push_back(
            {{"id", 900200 + i},
             {"nickname", names[i % 4]},
             {"type", type},
             {"coinCnt", type == 1 ? 30 + i * 10 : 200},
             {"desc", type == 1 ? "加入会员圈（月度），感谢支持创作者的每一篇作品" : "提现申请"},
             {"created_at", DemoContent::timeText((31 + i) * kDay)},
             {"snapshot_data",
              {{"status", type == 1 ? 3 : 0}, {"title", "会员圈收入"}, {"descp", "提现申请"}}},
             {"source_member", {{"tag_list", Json::array({"原创"})}}}});
    }
    return rows;
}

} // namespace

const char* CashRoutes::formulaOf(int mode) {
    // A mode outside the table falls back to the everyday royalties formula, so callers may pass a
    // number straight from a request.
    if (mode < 0 || mode >= formulaCount())
        return kFormulas[1];
    return kFormulas[mode];
}

int CashRoutes::formulaCount() {
    // Taken from the array itself, so a formula added at the end becomes reachable without another
    // change.
    return int(std::size(kFormulas));
}

void CashRoutes::install(StandinServer& server) {
    DemoRoutes::add(server, "/api/order/listWithdraw", [](DemoContent& c, const DemoCall& call) {
        // The generated rows go into this local vector only; adding them to the content would make
        // the list grow with each request.
        std::vector<Json> rows = c.withdrawals[call.uid()];
        for (Json& row : olderWithdrawals(call.uid()))
            rows.push_back(std::move(row));
        return RouteTable::ok(DemoContent::page(rows, call.page(), call.limit(10)));
    });

    DemoRoutes::add(server, "/api/user/list_income_log", [](DemoContent& c, const DemoCall& call) {
        const bool post = call.text("source") == "post";
        std::vector<Json> rows;
        for (const auto& r : c.income[call.uid()])
            if (r["_source"] == (post ? "post" : "royalties")) {
                // The copy loses the internal "_source" mark before it is sent. The stored row has
                // to keep it, because the next request filters by it again.
                Json row = r;
                row.erase("_source");
                rows.push_back(std::move(row));
            }
        if (post)
            for (Json& row : olderPostIncome(call.uid()))
                rows.push_back(std::move(row));
        return RouteTable::ok({{"list", DemoContent::page(rows, call.page(), call.limit())}});
    });

    DemoRoutes::add(server, "/api/withdraw/index", [](DemoContent& c, const DemoCall& call) {
        // Guests leave here, before the user record is looked up and dereferenced.
        if (call.guest())
            return DemoCall::needLogin();
        const auto me = c.users.byUid(call.uid());
        const std::string mode = call.text("from_log");
        // std::stoi throws on text without a leading number and on overflow. One to three digits
        // keep the value between 0 and 999.
        const bool digits =
            !mode.empty() && mode.size() <= 3 &&
            std::all_of(mode.begin(), mode.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        const int index = digits ? std::stoi(mode) : 1;
        // With "from_log" "7" the royalties key carries entry 7, "7%-3". "0" is sent as entry 1,
        // since entry 0 belongs to community income, and "500" reaches entry 1 through the
        // fallback in formulaOf.
        return RouteTable::ok(
            {{"rule_coins_text",
              "1. 社区收益满 100 元可提现；\n2. 手续费按页面显示的公式计算，向上取整；\n3. 1 至 "
              "3 个工作日到账。"},
             {"role_gaofei", "1. 稿费满 100 元可提现；\n2. 手续费按页面显示的公式计算，向上取整；"
                             "\n3. 1 至 3 个工作日到账。"},
             {"income_money", me->value("income_money", 0LL)},
             {"income_royalties", me->value("income_royalties", 0LL)},
             {"calc_formula", formulaOf(0)},
             {"calc_formula_royalties", formulaOf(index == 0 ? 1 : index)},
             {"min_amount", 100},
             {"from_log", mode}});
    });

    // Newest first, so that an added account comes above the ones before it.
    DemoRoutes::add(server, "/api/user/list_bankcard", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        std::vector<Json> cards = c.bankcards[call.uid()];
        // A card without an "id" counts as 0 and sinks below those with positive ids; cards with
        // equal ids keep their stored order.
        std::stable_sort(cards.begin(), cards.end(), [](const Json& a, const Json& b) {
            return a.value("id", 0LL) > b.value("id", 0LL);
        });
        return RouteTable::ok({{"list", DemoContent::page(cards, call.page(), call.limit(10))}});
    });
}
