/*
 * Serves contents, series and their comments from the shared `DemoContent`: lists, search and
 * rankings, the detail pages, unlocking episodes with coins, and comments with their replies. List
 * routes gather pointers to matching contents, turn them into cards and cut out a page. For
 * series, `episodeOpen` decides what a reader may play, and both the view and the purchases rest
 * on it; a purchase passes through `price` and `charge` before its episodes enter
 * `unlockedEpisodes` and `addSpending` records it. Comments follow the scheme of the community
 * posts, with `_kind` 0 in the shared `repliesToMe`.
 */
#include "core/content_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/series_routes.h"
#include "core/standin_server.h"
#include "core/user_table.h"

#include <algorithm>
#include <cmath>

namespace {

using Reply = RouteTable::Reply;

// Places in a ranking. It is cut to this length before paging, so with 20 a page the third page of
// a full one holds 5 and the fourth none.
constexpr long long kRankLength = 45;

// The pointers lead into `c.contents` and must not outlive the request. Cards are built for the
// whole list, since paging comes afterwards.
std::vector<Json> cards(const DemoContent& c, const std::vector<const Json*>& items) {
    std::vector<Json> out;
    for (const Json* i : items)
        out.push_back(c.contentCard(*i));
    return out;
}

bool isVip(const DemoContent& c, long long uid) {
    const auto u = c.users.byUid(uid);
    return u && u->value("vip_level", 0) > 0;
}

std::string playUrl(const DemoContent& c, const Json& episode) {
    return c.files + (episode.value("_hls", false) ? "/video/hls/index.m3u8" : "/video/demo.mp4");
}

// Free episodes are open to anyone; others need the pair of reader and episode id that a purchase
// stores.
bool episodeOpen(const DemoContent& c, const Json& e, long long uid) {
    return e["coins"] == 0 || c.unlockedEpisodes.count({uid, e["id"].get<long long>()}) > 0;
}

// The series as one reader may see it, built on a copy so that the stored one keeps its `_hls`
// marks. is_pay 1 means open to the reader, by purchase or because it is free; the series has it
// when no released episode is closed.
Json skitsView(const DemoContent& c, const Json& s, long long uid) {
    Json out = s;
    bool all = true;
    for (auto& e : out["list"]) {
        const bool open = episodeOpen(c, e, uid);
        // An upcoming episode (is_pre 1) does not keep a series from counting as bought.
        if (!open && e["is_pre"] == 0)
            all = false;
        e["is_pay"] = open ? 1 : 0;
        // A closed episode gets an empty address. `playUrl` reads `_hls`, so the field is erased
        // after it.
        e["play_url"] = open ? playUrl(c, e) : "";
        e.erase("_hls");
    }
    out["is_pay"] = all ? 1 : 0;
    return out;
}

// What the reader pays: the full price without a discount or without a user, else what
// `SeriesRoutes::charged` makes of it. Both purchase routes use it, so series and episodes follow
// one rule.
long long price(const DemoContent& c, long long uid, long long coins) {
    const auto u = c.users.byUid(uid);
    const long long discount = u ? u->value("skits_discount", 0LL) : 0;
    if (discount == 0)
        return coins;
    return SeriesRoutes::charged(coins, discount);
}

// Charges `coins` from the user's balance; false when it does not cover them.
bool charge(DemoContent& c, long long uid, long long coins, long long* left) {
    bool ok = false;
    // Test and subtraction share one update, so both work on the same balance. `left` is written
    // only on success; a caller that needs a value on failure has to set it beforehand.
    c.users.update(uid, [&](Json& u) {
        const long long money = u.value("money", 0LL);
        if (money < coins)
            return;
        u["money"] = money - coins;
        *left = money - coins;
        ok = true;
    });
    return ok;
}

Json detailExtras(const DemoContent& c, const Json& item, long long uid) {
    const long long cid = item["cid"].get<long long>();
    Json data = Json::object();
    data["cur"] = c.contentDetail(item, uid);
    data["share_text"] = "【Orvane】" + item["title"].get<std::string>() +
                         " https://www.orvane.net/c/" + std::to_string(cid);
    // `at` throws when the cid is not indexed, so `item` has to come from `c.contents`. The
    // neighbours wrap around: of 10 contents, the one at index 9 has index 0 as next and index 2
    // in `hot_search`.
    const size_t at = c.contentAt.at(cid);
    const Json& other = c.contents[(at + 3) % c.contents.size()];
    data["hot_search"] = {
        {"id", 450 + long(at % 10)},
        {"title", other["title"]},
        {"url_str", "homecontentdetailpage??id=" + std::to_string(other["cid"].get<long long>())},
        {"redirect_type", 1},
        {"report_id", 450 + long(at % 10)},
        {"report_type", 1}};
    data["banner"] = c.homeBanner;
    data["next"] = c.contentCard(c.contents[(at + 1) % c.contents.size()]);
    // The notice below goes by the last digit of the cid: 120 gets `notice`, 125 gets
    // `notice_url`, and 121 none.
    data["qun_ad"] = c.adverts["qun_ad"];
    data["redbag_ad"] = c.adverts["redbag_ad"];
    // A notice of each kind: a page of the program, or an address for the browser.
    if (cid % 10 == 0)
        data["notice"] = c.adverts["notice"];
    else if (cid % 10 == 5)
        data["notice"] = c.adverts["notice_url"];
    data["is_subscribe"] = c.mailSubscribers.count(uid) ? 1 : 0;
    return data;
}

// The home tab, label pages, the history, search and the rankings.
void installContentLists(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/contents/list_category", [](DemoContent& c, const DemoCall&) {
        return RouteTable::ok({{"list", c.categories}});
    });

    add("/api/contents/list_contents", [](DemoContent& c, const DemoCall& call) {
        const long long mid = call.integer("mid", 1);
        std::vector<const Json*> items;
        for (const auto& i : c.contents)
            if (mid == 1 || i["_mid"] == mid)
                items.push_back(&i);
        // Mid 1 takes every content and is sorted by views, with the type "post" after the rest;
        // other mids keep the stored order.
        if (mid == 1)
            std::stable_sort(items.begin(), items.end(), [](const Json* a, const Json* b) {
                const auto rank = [](const Json* j) { return j->at("type") == "post" ? 1 : 0; };
                if (rank(a) != rank(b))
                    return rank(a) < rank(b);
                return a->at("view").get<long long>() > b->at("view").get<long long>();
            });
        Json data = Json::object();
        data["list"] = DemoContent::page(cards(c, items), call.page(), 15);
        data["banner"] = call.page() == 1 ? c.homeBanner : Json::array();
        return RouteTable::ok(std::move(data));
    });

    add("/api/contents/list_contents_tag", [](DemoContent& c, const DemoCall& call) {
        const long long mid = call.integer("mid", -1);
        // The showcase is stored ready for output, so its page skips the tag search and the cards.
        if (mid == DemoContent::kShowcaseTag)
            return RouteTable::ok({{"list", DemoContent::page(c.showcase, call.page(), 15)}});
        std::vector<const Json*> items;
        for (const auto& i : c.contents)
            for (const auto& t : i["tags"])
                if (t["mid"] == mid) {
                    items.push_back(&i);
                    // One match is enough; going on could list a content twice.
                    break;
                }
        return RouteTable::ok({{"list", DemoContent::page(cards(c, items), call.page(), 15)}});
    });

    add("/api/contents/archives_v1", [](DemoContent& c, const DemoCall& call) {
        std::string date = call.text("date");
        if (date.empty())
            date = DemoContent::dateText(0);
        // Sorted from the newest day to the oldest. Days are compared as text, which works because
        // the year stands first, then the month and the day.
        std::map<std::string, std::vector<Json>, std::greater<>> days;
        for (const auto& i : c.contents) {
            const std::string day = DemoContent::dateText(i["_ago"].get<long long>());
            if (day <= date)
                days[day].push_back(c.contentCard(i));
        }
        // The cursor is the last day of the page before: a later page starts after it, whatever
        // page number comes with it. Without one the page number counts.
        const std::string after = call.text("last_ix");
        // With days 9 to 1 and three to a page, the first reply ends at day 7; the next request
        // brings 7 as cursor, keeps 6 and older and takes the first three of them, 6 to 4.
        std::vector<Json> groups;
        for (auto& [day, items] : days)
            if (after.empty() || day < after)
                groups.push_back({{"group_name", day.substr(5, 2) + "月" + day.substr(8, 2) + "日"},
                                  {"date", day},
                                  {"items", items}});
        Json list = DemoContent::page(groups, after.empty() ? call.page() : 1, 3);
        Json data = Json::object();
        // An empty page hands back the cursor it was given instead of losing the position. The
        // date has to be read before the list is moved away below.
        data["last_ix"] = list.empty() ? Json(call.text("last_ix")) : list.back()["date"];
        data["list"] = std::move(list);
        return RouteTable::ok(std::move(data));
    });

    add("/api/contents/search_options", [](DemoContent& c, const DemoCall& call) {
        const long long limit = std::clamp(call.integer("limit", 20), 1LL, 20LL);
        Json top = Json::array();
        for (size_t i = 0; i < c.searchWords.size() && (long long)top.size() < limit; ++i)
            top.push_back({{"name", c.searchWords[i]}, {"value", 98000 - long(i) * 7300}});
        // At most twelve tags, and then the showcase tag, which thus appears even when there are
        // no others.
        Json hot = Json::array();
        for (size_t i = 0; i < c.tags.size() && i < 12; ++i)
            hot.push_back(c.tags[i]);
        hot.push_back(c.showcaseTag);
        return RouteTable::ok({{"toplist", top}, {"banner", c.homeBanner}, {"hot_tags", hot}});
    });

    add("/api/contents/search", [](DemoContent& c, const DemoCall& call) {
        const std::string word = call.text("kwy");
        if (word.empty())
            return RouteTable::refuse("请输入搜索内容");
        std::vector<const Json*> items;
        for (const auto& i : c.contents) {
            // Titles and tag names match on any part of them, a category name only as a whole.
            bool hit = i["title"].get<std::string>().find(word) != std::string::npos;
            for (const auto& t : i["tags"])
                hit = hit || t["name"].get<std::string>().find(word) != std::string::npos;
            for (const auto& k : i["category"])
                hit = hit || k["name"] == word;
            if (hit)
                items.push_back(&i);
        }
        Json list = DemoContent::page(cards(c, items), call.page(), call.limit());
        return RouteTable::ok({{"list", list}, {"last_ix", std::to_string(call.page())}});
    });

    const auto rank = [](DemoContent& c, const DemoCall& call, const char* key) {
        std::vector<const Json*> items;
        for (const auto& i : c.contents)
            items.push_back(&i);
        // For `_ago` the smallest value is the newest and leads; for the counters the largest
        // does. Ties keep the stored order.
        std::stable_sort(items.begin(), items.end(), [key](const Json* a, const Json* b) {
            if (std::string(key) == "_ago")
                return a->at(key).get<long long>() < b->at(key).get<long long>();
            return a->at(key).get<long long>() > b->at(key).get<long long>();
        });
        items.resize(std::min<size_t>(items.size(), kRankLength));
        return RouteTable::ok(
            {{"list", DemoContent::page(cards(c, items), call.page(), call.limit())}});
    };

    add("/api/contents/rank_list", [rank](DemoContent& c, const DemoCall& call) {
        const std::string type = call.text("type");
        return rank(c, call,
                    type == "like"       ? "like_num"
                    : type == "favorite" ? "favorite_num"
                                         : "view");
    });

    add("/api/contents/rank_new",
        [rank](DemoContent& c, const DemoCall& call) { return rank(c, call, "_ago"); });
}

// Articles, series and timelines, their likes and favourites, and episode unlocking.
void installContentDetails(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/contents/detail_content", [](DemoContent& c, const DemoCall& call) {
        const Json* item = c.content(call.integer("cid", -1));
        if (!item)
            return RouteTable::refuse("内容不存在或已下架");
        // Contents with mid 6 are for members. Both refusals come before the view is counted, so a
        // refused request leaves `view` as it was.
        if (item->at("_mid") == 6 && !isVip(c, call.uid()))
            return RouteTable::refuse("该内容仅限会员阅读，开通会员后即可查看");
        if (Json* m = c.contentMut(item->at("cid").get<long long>()))
            (*m)["view"] = (*m)["view"].get<long long>() + 1;
        return RouteTable::ok(detailExtras(c, *item, call.uid()));
    });

    add("/api/contents/skits", [](DemoContent& c, const DemoCall& call) {
        const long long cid = call.integer("cid", -1);
        const Json* item = c.content(cid);
        // Both are needed: `detailExtras` works on the content and `skitsView` on the series, and
        // `at` below would throw without the entry.
        if (!item || !c.skits.count(cid))
            return RouteTable::refuse("剧集不存在或已下架");
        Json data = detailExtras(c, *item, call.uid());
        data["skits"] = skitsView(c, c.skits.at(cid), call.uid());
        return RouteTable::ok(std::move(data));
    });

    add("/api/contents/bigEvent", [](DemoContent& c, const DemoCall& call) {
        const long long cid = call.integer("cid", -1);
        if (!c.events.count(cid))
            return RouteTable::refuse("专题不存在或已下架");
        const Json& e = c.events.at(cid);
        Json list = Json::array();
        // Ids whose content cannot be found are left out, so the list may be shorter than `cids`.
        for (const auto& id : e["cids"])
            if (const Json* i = c.content(id.get<long long>()))
                list.push_back(c.contentCard(*i));
        return RouteTable::ok(
            {{"big_event",
              {{"id", cid}, {"title", e["title"]}, {"desc", e["desc"]}, {"list", list}}}});
    });

    add("/api/contents/trigger_like", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        Json* item = c.contentMut(call.integer("cid", -1));
        if (!item)
            return RouteTable::refuse("内容不存在");
        return toggle(c.contentLikes, call.uid(), (*item)["cid"].get<long long>(), *item,
                      "like_num", "is_like");
    });

    add("/api/contents/trigger_favorite", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        Json* item = c.contentMut(call.integer("cid", -1));
        if (!item)
            return RouteTable::refuse("内容不存在");
        return toggle(c.contentFavorites, call.uid(), (*item)["cid"].get<long long>(), *item,
                      "favorite_num", "is_favorite");
    });

    add("/api/contents/unlockSkits", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const long long id = call.integer("skits_id", -1);
        // skits_id is compared with the series' own id; the map's key is the cid, so the series
        // has to be searched for.
        for (auto& [cid, s] : c.skits) {
            if (s["id"] != id)
                continue;
            // Nothing is left to buy, either because of earlier purchases or because the released
            // episodes are free; refusing here keeps the balance untouched.
            if (skitsView(c, s, call.uid())["is_pay"] == 1)
                return RouteTable::refuse("你已购买全集");
            const long long cost = price(c, call.uid(), s["coins"].get<long long>());
            long long left = 0;
            if (!charge(c, call.uid(), cost, &left))
                return RouteTable::refuse("金币不足，请先充值");
            // Upcoming episodes are unlocked as well, so the buyer needs no second purchase for
            // them.
            for (const auto& e : s["list"])
                c.unlockedEpisodes.insert({call.uid(), e["id"].get<long long>()});
            c.addSpending(call.uid(), 2, cost, "短剧解锁", s["title"].get<std::string>() + " 全集");
            return Reply{RouteTable::envelope(1, "购买成功", {{"money", left}, {"coins", cost}}),
                         200};
        }
        return RouteTable::refuse("剧集不存在");
    });

    add("/api/contents/unlockEpisode", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        long long cid = 0;
        Json* e = c.episode(call.integer("episode_id", -1), &cid);
        if (!e)
            return RouteTable::refuse("剧集不存在");
        // Upcoming episodes are not sold one by one; a series purchase includes them.
        if ((*e)["is_pre"] == 1)
            return RouteTable::refuse("即将上线，敬请期待");
        // Starts as the present balance and a cost of 0, which is what the reply carries when the
        // episode is open already: asking again costs nothing and returns the address. For a
        // closed one `charge` replaces it.
        long long left = c.users.byUid(call.uid())->value("money", 0LL);
        long long cost = 0;
        if (!episodeOpen(c, *e, call.uid())) {
            cost = price(c, call.uid(), (*e)["coins"].get<long long>());
            if (!charge(c, call.uid(), cost, &left))
                return RouteTable::refuse("金币不足，请先充值");
            // Recorded after the charge has gone through, so a reader short of coins gets no
            // access and no spending entry.
            c.unlockedEpisodes.insert({call.uid(), (*e)["id"].get<long long>()});
            c.addSpending(call.uid(), 2, cost, "短剧解锁",
                          c.skits.at(cid)["title"].get<std::string>() + " " +
                              (*e)["title"].get<std::string>());
        }
        return Reply{
            RouteTable::envelope(1, "解锁成功",
                                 {{"playUrl", playUrl(c, *e)}, {"money", left}, {"coins", cost}}),
            200};
    });
}

// Comments and replies under contents, and the reader's own comments and favourites.
void installContentComments(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/contents/list_comments_v1", [](DemoContent& c, const DemoCall& call) {
        const long long cid = call.integer("cid", -1);
        std::vector<Json> all;
        // Newest first by walking backwards, and then the pinned ones in front; the stable sort
        // keeps the newest-first order within both groups.
        for (auto it = c.contentComments.rbegin(); it != c.contentComments.rend(); ++it)
            if ((*it)["cid"] == cid)
                all.push_back(c.contentCommentView(*it, call.uid()));
        std::stable_sort(all.begin(), all.end(),
                         [](const Json& a, const Json& b) { return a["is_top"] > b["is_top"]; });
        Json list = DemoContent::page(all, call.page(), 15);
        return RouteTable::ok({{"list", list}, {"last_ix", std::to_string(call.page())}});
    });

    add("/api/contents/create_comment", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const std::string text = call.text("text");
        if (text.empty())
            return RouteTable::refuse("评论内容不能为空");
        // The limit is in bytes: with three-byte characters, as most Chinese ones in UTF-8 are,
        // 500 fit.
        if (text.size() > 1500)
            return RouteTable::refuse("评论内容太长了");
        Json* item = c.contentMut(call.integer("cid", -1));
        if (!item)
            return RouteTable::refuse("内容不存在");
        const long long cid = (*item)["cid"].get<long long>();
        const long long coid = call.integer("coid", 0);
        Json comment = {{"coid", c.nextCommentId++},
                        {"cid", cid},
                        {"text", text},
                        {"created", DemoContent::timeText(0)},
                        {"is_top", 0},
                        {"like_num", 0},
                        {"_uid", call.uid()}};
        long long target = 0;
        if (coid == 0) {
            // Top comments hold their replies; a reply goes without this field, since answers to
            // it join the same top comment. commentsNum counts top comments alone.
            comment["_replies"] = Json::array();
            c.contentComments.push_back(comment);
            (*item)["commentsNum"] = (*item)["commentsNum"].get<long long>() + 1;
        } else {
            Json* parent = nullptr;
            Json* to = c.contentComment(coid, &parent);
            // The comment answered has to sit under the content named by the request.
            if (!to || (*to)["cid"] != cid)
                return RouteTable::refuse("评论不存在");
            // Read before the push: when `to` is itself a reply, it lies in the array that grows,
            // and growing may move it. The code after the push uses `target`, not `to`.
            target = (*to)["_uid"].get<long long>();
            comment["_to"] = parent ? target : 0;
            (parent ? *parent : *to)["_replies"].push_back(comment);
        }
        if (target && target != call.uid()) {
            const auto me = c.users.byUid(call.uid());
            c.repliesToMe[target].insert(
                c.repliesToMe[target].begin(),
                Json{{"thumb", me->value("thumb", std::string())},
                     {"author", me->value("nickname", std::string())},
                     {"parent", 1},
                     {"reply_author", c.member(target)["nickname"]},
                     {"text", text},
                     {"contents", {{"title", (*item)["title"]}, {"created", (*item)["created"]}}},
                     {"cid", cid},
                     {"created", DemoContent::timeText(0)},
                     {"_kind", 0}});
            c.users.update(target,
                           [](Json& u) { u["unread_reply"] = u.value("unread_reply", 0LL) + 1; });
        }
        return Reply{RouteTable::envelope(1, "评论成功", {{"coid", comment["coid"]}}), 200};
    });

    add("/api/contents/list_reply_comments_v1", [](DemoContent& c, const DemoCall& call) {
        // An unknown coid gives an empty list, not a refusal. Replies come oldest first, as they
        // were appended.
        Json* head = c.contentComment(call.integer("coid", -1));
        std::vector<Json> all;
        if (head)
            for (const auto& r : (*head)["_replies"])
                all.push_back(c.contentCommentView(r, call.uid(), false));
        return RouteTable::ok({{"list", DemoContent::page(all, call.page(), 15)}});
    });

    add("/api/contents/like_comment", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        Json* comment = c.contentComment(call.integer("coid", -1));
        if (!comment)
            return RouteTable::refuse("评论不存在");
        return toggle(c.contentCommentLikes, call.uid(), (*comment)["coid"].get<long long>(),
                      *comment, "like_num", "is_like");
    });

    add("/api/contents/list_my_comments", [](DemoContent& c, const DemoCall& call) {
        std::vector<Json> mine;
        // Takes the entries with `_kind` 0; the community's own route takes those with 1. The mark
        // is erased from a copy and stays in the stored entry.
        for (const auto& r : c.repliesToMe[call.uid()])
            if (r["_kind"] == 0) {
                Json row = r;
                row.erase("_kind");
                mine.push_back(row);
            }
        return RouteTable::ok({{"list", DemoContent::page(mine, call.page(), 15)}});
    });

    add("/api/contents/list_my_favorite", [](DemoContent& c, const DemoCall& call) {
        std::vector<Json> items;
        // The pairs hold cids only, so each of the reader's is looked up again, and one whose
        // content cannot be found is skipped.
        for (const auto& [uid, cid] : c.contentFavorites)
            if (uid == call.uid())
                if (const Json* i = c.content(cid))
                    items.push_back(c.contentCard(*i));
        Json list = DemoContent::page(items, call.page(), 15);
        return RouteTable::ok({{"list", list}, {"last_ix", std::to_string(call.page())}});
    });
}

} // namespace

void ContentRoutes::install(StandinServer& server) {
    installContentLists(server);
    installContentDetails(server);
    installContentComments(server);
}
