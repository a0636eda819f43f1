/*
 * Answers the series, unlock and timeline requests for a fixed set of ids and passes other ids on
 * to the handler that held the route before. install puts one fixture in front of each path
 * through wrap, which finds the caller and holds the content lock while the fixture runs. The
 * series fixtures share one State: the unlock routes record purchases in it, and the series page
 * lays them over an episode list built afresh for each request. A single episode's price runs from
 * wholeCoins through discountOf and charged to charge, and a purchase is recorded only once charge
 * has succeeded. install has to run after the routes it wraps are registered.
 */
#include "core/series_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/standin_server.h"
#include "core/user_table.h"

#include <cmath>
#include <memory>
#include <optional>
#include <set>

namespace {

using Reply = RouteTable::Reply;
using Fixture = std::function<std::optional<Reply>(DemoContent&, const DemoCall&)>;

// Purchases live in memory only, for as long as the handlers that share this object. It has no
// lock of its own: the fixtures touch it under the content mutex that wrap holds.
struct State {
    // (uid, episode id) bought here.
    std::set<std::pair<long long, long long>> bought;
};

// Puts `fixture` in front of the handler that `path` has now. The fixture answers by returning a
// reply and declines with nullopt; the earlier handler then gets the same request. The server is
// captured by reference, so it must outlive the registered handler.
void wrap(StandinServer& server, const std::string& path, Fixture fixture) {
    // The lookup has to come before add, or the wrapper would find itself. The old handler is kept
    // as a copy, so a handler registered for the path later does not become the fallback.
    const auto before = server.routes().find(path);
    RouteTable::Handler fallback = before ? *before : RouteTable::Handler();
    server.routes().add(path, [&server, fixture, fallback](const RouteTable::Request& r) {
        // Without demo content the fixtures are skipped altogether. The lock belongs to this
        // block, so it is released before the fallback runs.
        if (DemoContent* content = server.content()) {
            std::lock_guard lock(content->mutex);
            // A token that matches no user gives uid 0.
            const DemoCall call(r, server.users().uidOf(r.token).value_or(0));
            if (auto reply = fixture(*content, call))
                return *reply;
        }
        if (fallback)
            return fallback(r);
        return RouteTable::refuse("接口不存在");
    });
}

std::string video(const DemoContent& c) {
    return c.files + "/video/demo.mp4";
}

// The episodes of the series 19101 as the fixture holds them, before a buyer's purchases.
Json episodes(const DemoContent& c) {
    // One row per episode: price, bought, preview, and whether the address is given. A null price
    // leaves the "coins" key out.
    struct E {
        Json coins;
        int pay;
        int pre;
        bool withUrl;
    };
    // The row index fixes the id: row 3, priced "20", is episode 191104, and row 10, without a
    // price, is 191111. Adding or moving a row shifts these ids and must agree with kEpisodes.
    const E table[SeriesRoutes::kEpisodes] = {
        {0, 1, 0, true},     {15, 0, 0, false}, {14, 0, 0, false},      {"20", 0, 0, false},
        {15.0, 0, 0, false}, {45, 1, 0, true},  {30, 1, 0, false},      {2.5, 0, 0, false},
        {45, 0, 0, false},   {15, 0, 1, false}, {nullptr, 0, 0, false}, {15, 0, 1, false},
    };
    Json list = Json::array();
    for (int n = 0; n < SeriesRoutes::kEpisodes; ++n) {
        const E& e = table[n];
        // The picture name varies with the index: n = 5 gives 1 + 5 % 3 = 3 and 5 % 4 = 1, hence
        // "303_1.jpg".
        Json entry = {{"id", SeriesRoutes::kFirstEpisode + n},
                      {"title", "第" + std::to_string(n + 1) + "集"},
                      {"thumb", c.files + "/img/episode/30" + std::to_string(1 + n % 3) + "_" +
                                    std::to_string(n % 4) + ".jpg"},
                      {"play_url", e.withUrl ? video(c) : ""},
                      {"is_pay", e.pay},
                      {"is_pre", e.pre}};
        if (!e.coins.is_null())
            entry["coins"] = e.coins;
        list.push_back(entry);
    }
    return list;
}

// Reads a price in any of the forms the table uses. 15 and 15.0 give 15, "20" gives 20 and null
// gives 0, while 2.5 gives nullopt, which the unlock route turns into a refusal.
std::optional<long long> wholeCoins(const Json& coins) {
    if (coins.is_null())
        return 0;
    if (coins.is_number_integer())
        return coins.get<long long>();
    if (coins.is_number_float()) {
        const double v = coins.get<double>();
        if (std::floor(v) == v)
            return (long long)v;
        return std::nullopt;
    }
    if (coins.is_string()) {
        try {
            size_t used = 0;
            // stoll stops at the first character that is not part of the number, so the count of
            // used characters has to match the whole text: "20x" uses 2 of 3 and is rejected. Text
            // without a number, or one out of range, throws and ends as nullopt too.
            const long long v = std::stoll(coins.get<std::string>(), &used);
            if (used == coins.get<std::string>().size())
                return v;
        } catch (...) {
        }
    }
    return std::nullopt;
}

// Lays the purchases of `uid` over a fresh list, so one buyer's unlocks do not show for another.
// Preview flags stay as the table has them.
Json episodesFor(const DemoContent& c, const State& s, long long uid) {
    Json list = episodes(c);
    for (Json& e : list)
        if (s.bought.count({uid, e["id"].get<long long>()})) {
            e["is_pay"] = 1;
            e["play_url"] = video(c);
        }
    return list;
}

// The article card of a series page. Only the id and title differ between the series; the other
// values are fixed so that pages can be compared.
Json cur(const DemoContent& c, long long cid, const std::string& title) {
    Json out = Json::object();
    out["cid"] = cid;
    out["title"] = title;
    out["type"] = "skits";
    out["tags"] = Json::array({{{"mid", 3}, {"name", "短剧"}}, {{"mid", 4}, {"name", "悬疑"}}});
    out["category"] = Json::array({{{"mid", 2}, {"name", "生活"}}});
    out["author"] = {{"uid", 1007}, {"screenName", c.member(1007)["nickname"]}};
    out["created"] = "2026-11-20 20:00:00";
    out["view"] = 48210;
    out["commentsNum"] = 0;
    out["like_num"] = 36;
    out["is_like"] = 0;
    out["is_favorite"] = 0;
    return out;
}

// Builds the page for ids 19101 to 19104; install answers the other special ids before calling
// this. The last branch therefore stands for 19104.
Json seriesData(const DemoContent& c, const State& s, long long cid, long long uid) {
    Json skits = {{"id", SeriesRoutes::kSkitsId},
                  {"title", "回声 · 第一季"},
                  {"desc", "深夜电台收到一封来自二十年前的来信，主持人决定循着信里的线索找下去。"},
                  {"update_text", "每周三更新，已更新至第 10 集"},
                  {"is_open", 1},
                  {"is_pay", 0},
                  {"coins", 100},
                  {"fee_text", "全集解锁 100 金币"}};
    std::string title = "短剧《回声》";
    if (cid == SeriesRoutes::kSeries) {
        Json list = episodesFor(c, s, uid);
        // Previews cannot be bought, so they do not count against a complete purchase. Once the
        // remaining episodes are paid, the whole series shows as paid.
        bool all = true;
        for (const Json& e : list)
            all = all && (e["is_pay"] == 1 || e["is_pre"] == 1);
        skits["is_pay"] = all ? 1 : 0;
        skits["list"] = list;
    } else if (cid == SeriesRoutes::kSeriesBought) {
        title = "短剧《回声》已购";
        // Starts from the plain list and marks it all as bought, whoever asks; State plays no part
        // here.
        Json list = episodes(c);
        for (Json& e : list) {
            e["is_pay"] = 1;
            e["is_pre"] = 0;
            e["play_url"] = video(c);
        }
        skits["is_open"] = 0;
        skits["is_pay"] = 1;
        skits["list"] = list;
    } else if (cid == SeriesRoutes::kSeriesEmpty) {
        title = "短剧《回声》筹备中";
        skits["list"] = Json::array();
    } else {
        // No "list" key is set at all, unlike the empty array of 19103, and the description and
        // update text are taken out again.
        title = "短剧《回声》无剧集";
        skits.erase("desc");
        skits.erase("update_text");
    }
    Json data = Json::object();
    data["cur"] = cur(c, cid, title);
    data["skits"] = skits;
    data["share_text"] = "【Orvane】短剧《回声》 https://www.orvane.net/c/" + std::to_string(cid);
    data["banner"] = c.homeBanner;
    // front() is undefined on an empty container, so "next" is left out when there are no
    // articles.
    if (!c.contents.empty())
        data["next"] = c.contentCard(c.contents.front());
    data["is_subscribe"] = 0;
    return data;
}

// An unknown user, a missing field and a value that is not an integer all give 0, which charged
// reads as no discount.
long long discountOf(const DemoContent& c, long long uid) {
    const auto u = c.users.byUid(uid);
    if (!u || !u->contains("skits_discount") || !(*u)["skits_discount"].is_number_integer())
        return 0;
    return (*u)["skits_discount"].get<long long>();
}

// Takes `coins` from the balance; false when it does not cover them. `left` is the balance after.
bool charge(DemoContent& c, long long uid, long long coins, long long* left) {
    // The balance is compared and reduced inside one update call, so both steps see the same
    // record. When the coins do not suffice the record stays unchanged and `left` holds the
    // present balance.
    bool ok = false;
    c.users.update(uid, [&](Json& u) {
        const long long money = u.value("money", 0LL);
        *left = money;
        // An exact match is enough: 12 coins pay a cost of 12 and leave 0.
        if (money < coins)
            return;
        u["money"] = money - coins;
        *left = money - coins;
        ok = true;
    });
    return ok;
}

// Builds the timeline for 19201 to 19203. The bare one returns an empty object before any field is
// set, and 19202 keeps its texts but gets an empty list.
Json plot(const DemoContent& c, long long cid) {
    Json e = Json::object();
    if (cid == SeriesRoutes::kPlotBare)
        return e;
    e["id"] = cid;
    e["title"] = cid == SeriesRoutes::kPlot ? "河岸改造：一年的时间线" : "河岸改造：尚无进展";
    e["desc"] = "从立项到开放，河岸步道的改造经历了这些节点。\n每一步都有居民的参与。";
    Json list = Json::array();
    if (cid == SeriesRoutes::kPlot)
        for (size_t n = 0; n < 6 && n < c.contents.size(); ++n) {
            // Steps through the articles by three and wraps around: ten articles give indexes 0,
            // 3, 6, 9, 2, 5. Articles repeat when their number is a multiple of three, for example
            // 0, 3, 0, 3, 0, 3 with six.
            Json card = c.contentCard(c.contents[n * 3 % c.contents.size()]);
            // Newest first: an hour and a half (far from the edge between minutes and hours), two
            // days, and then months ago.
            const long long ago[] = {5400,       2 * 86400,   40 * 86400,
                                     90 * 86400, 150 * 86400, 300 * 86400};
            // The card's own date is replaced by one counted back from now, so the ages stay the
            // same whenever the page is asked for.
            card["created"] = DemoContent::timeText(ago[n]);
            list.push_back(card);
        }
    e["list"] = list;
    return e;
}

} // namespace

// `discount` is the percentage still paid, not the part taken off. Adding 99 before the division
// rounds up: 15 at 85 is (1275 + 99) / 100 = 13, and 100 at 85 is exactly 85. A base of 0 stays 0.
long long SeriesRoutes::charged(long long base, long long discount) {
    if (discount == 0)
        return base;
    return (base * discount + 99) / 100;
}

// The balances are chosen against the prices. At 85 percent an episode of 14 costs 12, which
// kShortBuyer can just pay, while one of 15 costs 13 and is refused. kPlainBuyer can pay 20 once
// at the full price, and kBuyer keeps 15 after the whole series.
void SeriesRoutes::addUsers(UserTable& users) {
    const struct {
        long long uid;
        const char* name;
        long long money;
        long long discount;
        const char* vip;
    } buyers[] = {
        {kBuyer, "series_buyer", 100, 85, "年度会员"},
        {kShortBuyer, "series_short", 12, 85, "年度会员"},
        {kPlainBuyer, "series_plain", 20, 0, ""},
    };
    for (const auto& b : buyers)
        users.add({{"uid", b.uid},
                   {"aff", b.uid},
                   {"username", b.name},
                   {"nickname", b.name},
                   {"money", b.money},
                   {"skits_discount", b.discount},
                   {"vip_str", b.vip}});
}

// Registers the four fixtures. The shared pointer in the series handlers keeps their common State
// alive after this method returns.
void SeriesRoutes::install(StandinServer& server) {
    auto state = std::make_shared<State>();

    wrap(server, "/api/contents/skits",
         [state](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             const long long cid = call.integer("cid", -1);
             // The refused and empty ids lie outside the range tested below, so they must be
             // answered first or they would go to the fallback.
             if (cid == kSeriesRefused)
                 return Reply{RouteTable::envelope(0, "该剧集已下架", Json::object()), 200};
             if (cid == kSeriesNoData)
                 return RouteTable::ok(nullptr);
             if (cid < kSeries || cid > kSeriesNoList)
                 return std::nullopt;
             return RouteTable::ok(seriesData(c, *state, cid, call.uid()));
         });

    // Checks run from the cheapest refusal to the charge: id, login, preview, price, balance.
    // Nothing is changed until charge succeeds.
    wrap(server, "/api/contents/unlockEpisode",
         [state](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             const long long id = call.integer("episode_id", -1);
             if (id < kFirstEpisode || id >= kFirstEpisode + kEpisodes)
                 return std::nullopt;
             if (call.guest())
                 return DemoCall::needLogin();
             // Ids are consecutive, so the offset from kFirstEpisode is the list index: 191104 is
             // entry 3. The entry is copied because the list is a temporary.
             const Json e = episodesFor(c, *state, call.uid())[size_t(id - kFirstEpisode)];
             if (e["is_pre"] == 1)
                 return RouteTable::refuse("即将上线，敬请期待");
             long long left = c.users.byUid(call.uid())->value("money", 0LL);
             // An episode that is already paid skips the charge, so unlocking it again costs
             // nothing and answers with the current balance. One without a price goes through with
             // a cost of 0.
             if (e["is_pay"] == 0) {
                 const auto base = wholeCoins(e.value("coins", Json()));
                 if (!base)
                     return RouteTable::refuse("价格有误");
                 const long long cost = charged(*base, discountOf(c, call.uid()));
                 if (!charge(c, call.uid(), cost, &left))
                     return RouteTable::refuse("金币不足，请先充值");
                 state->bought.insert({call.uid(), id});
                 c.addSpending(call.uid(), 2, cost, "短剧解锁",
                               "回声 · 第一季 " + e["title"].get<std::string>());
             }
             return Reply{
                 RouteTable::envelope(1, "解锁成功", {{"playUrl", video(c)}, {"money", left}}),
                 200};
         });

    // Sells the whole series for 100 before the discount, whatever single episodes the user
    // already owns.
    wrap(server, "/api/contents/unlockSkits",
         [state](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             if (call.integer("skits_id", -1) != kSkitsId)
                 return std::nullopt;
             if (call.guest())
                 return DemoCall::needLogin();
             const long long cost = charged(100, discountOf(c, call.uid()));
             long long left = 0;
             if (!charge(c, call.uid(), cost, &left))
                 return RouteTable::refuse("金币不足，请先充值");
             // Previews are left out, so they stay refused by unlockEpisode after the purchase.
             // Episodes already in the set are simply kept once.
             for (const Json& e : episodes(c))
                 if (e["is_pre"] == 0)
                     state->bought.insert({call.uid(), e["id"].get<long long>()});
             c.addSpending(call.uid(), 2, cost, "短剧解锁", "回声 · 第一季 全集");
             return Reply{RouteTable::envelope(1, "购买成功", {{"money", left}}), 200};
         });

    // Timelines need no State and no login. As with the series, the two special ids are answered
    // before the range test.
    wrap(server, "/api/contents/bigEvent",
         [](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             const long long cid = call.integer("cid", -1);
             if (cid == kPlotRefused)
                 return Reply{RouteTable::envelope(0, "该专题已下线", Json::object()), 200};
             if (cid == kPlotNoData)
                 return RouteTable::ok(nullptr);
             if (cid < kPlot || cid > kPlotBare)
                 return std::nullopt;
             return RouteTable::ok({{"big_event", plot(c, cid)}});
         });
}
