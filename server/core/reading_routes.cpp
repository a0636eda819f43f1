/*
 * Serves a few fixed articles with their comments, replies and likes by putting fixtures in front
 * of handlers already registered. wrap() keeps the earlier handler of each path, and a fixture
 * returns nullopt for ids that are not its own, which sends the request there; install() therefore
 * has to follow the installers it covers. The fixtures of one server share a State, changed under
 * the content's lock. The comments are built by `ensure` on first use, and likes are kept apart
 * from them and merged in by view() when a list is sent.
 */
#include "core/reading_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/standin_server.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

namespace {

using Reply = RouteTable::Reply;
using Fixture = std::function<std::optional<Reply>(DemoContent&, const DemoCall&)>;

// The fixture's changing state, per server; touched with the demo content locked.
struct State {
    // Likes and the favourite belong to the server, not to a user: a toggle by one account shows
    // for every other.
    int articleLike = 1;
    long long articleLikes = 0;
    int articleFavorite = 0;
    // Ids of liked comments and replies alike. The stored "like_num" never includes this like;
    // view() adds it.
    std::set<long long> likedComments;
    // Index n holds the comment with the id kFirstCoid + n; the paging relies on this order.
    std::vector<Json> comments;
    std::vector<Json> replies;
};

// Answers `path` from `fixture` when it has an answer, else as the route did before.
void wrap(StandinServer& server, const std::string& path, Fixture fixture) {
    // Fetched before add() replaces the entry. Looking it up at request time would return the
    // wrapper and never end.
    const auto before = server.routes().find(path);
    RouteTable::Handler fallback = before ? *before : RouteTable::Handler();
    server.routes().add(path, [&server, fixture, fallback](const RouteTable::Request& r) {
        if (DemoContent* content = server.content()) {
            // Released before the fallback is called, which may want the same lock for itself.
            std::lock_guard lock(content->mutex);
            const DemoCall call(r, server.users().uidOf(r.token).value_or(0));
            if (auto reply = fixture(*content, call))
                return *reply;
        }
        if (fallback)
            return fallback(r);
        return RouteTable::refuse("接口不存在");
    });
}

std::string router(const std::string& urlStr, int reportId) {
    // As the editor writes it: the advert item's JSON text, entity-escaped in the attribute.
    return "{&quot;url_str&quot;:&quot;" + urlStr +
           "&quot;,&quot;redirect_type&quot;:1,&quot;report_id&quot;:" + std::to_string(reportId) +
           ",&quot;report_type&quot;:2}";
}

std::string img(const DemoContent& c, const std::string& path) {
    return c.files + "/img/" + path;
}

// The pictures are the demo content's own, which the file server holds.
std::string body(const DemoContent& c) {
    const std::string img1 = img(c, "body/10001.jpg");
    // The "&amp;" has to be decoded by the reader: the address asked for ends in "?w=800&h=450".
    const std::string img2 = img(c, "body/10001_2.jpg") + "?w=800&amp;h=450";
    std::string img3 = img(c, "body/10003.jpg");
    img3 = img3.substr(img3.find("//"));
    std::string b;
    b += "<h2>城市漫步：从老街到河岸</h2>";
    b += "<p>清晨的老街one<br>two</br>three，一条街走到头。</p>";
    b += "<p>第一行a<br/>第二行b</p>";
    b +=
        "<p>出发前请看<a href=\"https://www.orvane.net/guide\"><b>路线指南</b>与注意事项</a>。</p>";
    b += "<p>相关话题：<span class=\"tag\" router=\"" +
         router("homelabelpage??id=3&amp;title=%E5%9F%8E%E5%B8%82%E6%BC%AB%E6%AD%A5", 77) +
         "\">#城市漫步</span> <span class=\"tag\" router=\"" +
         router("homelabelpage??id=4&amp;title=%E6%91%84%E5%BD%B1", 78) +
         "\">#摄影</span> 欢迎补充。</p>";
    b += "<p><img src=\"" + img1 + "\"></p>";
    b += "<p><img src=\"" + img2 + "\"></p>";
    b += "<p><img src=\"" + img3 + "\"></p>";
    b += "<p><img class=\"ad\" src=\"" + img(c, "cover/10001.jpg") + "\" router=\"" +
         router("homelabelpage??id=5&amp;title=ad", 79) + "\"></p>";
    b += "<video pic=\"" + img(c, "body/10002_v.jpg") + "\" src=\"" + c.files +
         "/video/demo.mp4\"></video>";
    b += "<video src=\"" + c.files + "/video/demo.mp4\"></video>";
    b += "<ul><li>带上相机与水</li><li>留意河岸的台阶</li></ul>";
    // The double space and the line break show whether a view keeps white space in preformatted
    // text.
    b += "<pre>路线  = 老街 -&gt; 河岸\n用时  = 2 小时</pre>";
    b += "<p>沿途的小店大多九点后开门。</p>";
    return b;
}

// The long article's body: every section the same shape, numbered, so that a reader (and a
// test) can tell where in it the view stands.
std::string longBody() {
    // The number n stands in the heading, the paragraph, the link's address and both list items,
    // so any visible part of a section tells its place.
    std::string b;
    for (int n = 1; n <= ReadingRoutes::kLongSections; ++n) {
        const std::string i = std::to_string(n);
        b += "<h3>第 " + i + " 节：河岸的清晨</h3>";
        b += "<p>第 " + i +
             " 段。老街的早餐铺五点就亮了灯，蒸笼的白气从门口一直飘到河边；<b>豆浆要趁热喝</b>，"
             "<i>油条要刚出锅的</i>，细节见<a href=\"https://www.orvane.net/guide/" +
             i + "\">第 " + i +
             " 节的路线图</a>。沿着石板路往东走，能看到晨练的人和第一班渡船。</p>";
        b += "<ul><li>第 " + i + " 节要点一：带上零钱</li><li>第 " + i +
             " 节要点二：留意台阶</li></ul>";
    }
    return b;
}

Json member(const DemoContent& c, long long uid) {
    return c.member(uid);
}

// Derives a comment entirely from `n`, so each run gives the same author, flags and likes. For n =
// 3 and the four ids of install() that is the author 1010, the landlord mark and 9 likes.
Json commentOf(const DemoContent& c, long long coid, int n, const std::vector<long long>& uids) {
    // `uids` must not be empty, as its size is the divisor.
    const long long uid = uids[size_t(n) % uids.size()];
    const Json m = member(c, uid);
    Json out = Json::object();
    out["coid"] = coid;
    out["cid"] = ReadingRoutes::kArticle;
    out["author"] = m["nickname"];
    out["member"] = m;
    out["is_landlord"] = n % 7 == 3 ? 1 : 0;
    // Just the first comment is pinned; the replies are built with n + 1 and so never carry the
    // mark.
    out["is_top"] = n == 0 ? 1 : 0;
    out["text"] = "第 " + std::to_string(n + 1) +
                  " 条评论：老街的早餐铺很有味道 https://www.orvane.net/c/" + std::to_string(coid);
    out["created"] = DemoContent::timeText(3600LL * (n + 1));
    out["reply"] = nullptr;
    // Every fourth comment has no likes, which gives the lists zero counts among the others: n = 4
    // gives 0, n = 5 gives 15.
    out["like_num"] = n % 4 == 0 ? 0 : n * 3;
    out["is_like"] = 0;
    out["items"] = Json::array();
    out["reply_ct"] = 0;
    return out;
}

// Takes the comment by value and changes the copy. A liked comment stored with 6 likes is sent
// with 7, and unliking needs no correction of the stored number.
Json view(const State& s, Json comment) {
    const long long coid = comment["coid"].get<long long>();
    const bool liked = s.likedComments.count(coid) > 0;
    comment["is_like"] = liked ? 1 : 0;
    if (liked)
        comment["like_num"] = comment["like_num"].get<long long>() + 1;
    return comment;
}

} // namespace

void ReadingRoutes::install(StandinServer& server) {
    auto state = std::make_shared<State>();
    // Fixtures that read the comments or replies call this first, under the content's lock. A
    // filled `comments` marks the work as done, so later calls cost nothing and keep the state.
    const auto ensure = [state](DemoContent& c) {
        if (!state->comments.empty())
            return;
        const std::vector<long long> uids = {1001, 1002, 1003, 1010};
        for (int n = 0; n < kComments; ++n)
            state->comments.push_back(commentOf(c, kFirstCoid + n, n, uids));
        for (int n = 0; n < 20; ++n) {
            // Reply ids run from 191100 to 191119, clear of the comments' 190100 to 190139, so one
            // set of liked ids serves both.
            Json r = commentOf(c, kFirstCoid + 1000 + n, n + 1, uids);
            r["text"] = "回复 " + std::to_string(n + 1) + "：同意";
            // Replies alternate between naming the member they answer and a null there, so clients
            // meet both forms.
            r["reply_member"] = n % 2 ? Json(nullptr)
                                      : Json{{"nickname", member(c, 1002)["nickname"]},
                                             {"aff", member(c, 1002)["aff"]}};
            state->replies.push_back(r);
        }
        // The head comment shows four replies of 20, the second exactly three.
        Json& head = state->comments[1];
        for (int n = 0; n < 4; ++n)
            head["items"].push_back(state->replies[size_t(n)]);
        // Larger than the four items enclosed, which tells the client to fetch the rest; the reply
        // route then pages through all 20, these four included.
        head["reply_ct"] = 20;
        Json& three = state->comments[2];
        for (int n = 0; n < 3; ++n)
            three["items"].push_back(state->replies[size_t(n)]);
        // Equal to the enclosed items: nothing is left to load, and the reply route answers an
        // empty list for this comment.
        three["reply_ct"] = 3;
        // The one comment that quotes another; in the rest "reply" stays null.
        state->comments[3]["reply"] = {{"text", "河岸那段路晚上有灯吗？"},
                                       {"nickname", member(c, 1003)["nickname"]},
                                       {"aff", member(c, 1003)["aff"]}};
    };

    wrap(server, "/api/contents/detail_content",
         [state, ensure](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             const long long cid = call.integer("cid", -1);
             // Built by hand because refuse() sends null as data, while this refusal carries an
             // empty object.
             if (cid == kRefused)
                 return Reply{RouteTable::envelope(0, "该内容已下架", Json::object()), 200};
             // A success by its status, yet with null where the article should be.
             if (cid == kNoData)
                 return RouteTable::ok(nullptr);
             if (cid == kLongArticle) {
                 // Built at the first request and then shared by all servers in the process, which
                 // works because the text depends on no server's address or state.
                 static const std::string text = longBody();
                 Json cur = Json::object();
                 cur["cid"] = kLongArticle;
                 cur["title"] = "长文：河岸三百节";
                 cur["type"] = "post";
                 cur["content"] = text;
                 cur["tags"] = Json::array({{{"mid", 3}, {"name", "城市漫步"}}});
                 cur["category"] = Json::array({{{"mid", 2}, {"name", "生活"}}});
                 cur["author"] = {{"uid", 1001}, {"screenName", member(c, 1001)["nickname"]}};
                 cur["created"] = "2026-12-02 07:10:00";
                 cur["view"] = 5210;
                 cur["commentsNum"] = 0;
                 cur["like_num"] = 8;
                 cur["is_like"] = 0;
                 cur["is_favorite"] = 0;
                 return RouteTable::ok({{"cur", cur}, {"is_subscribe", 0}});
             }
             if (cid != kArticle)
                 return std::nullopt;
             ensure(c);
             Json cur = Json::object();
             cur["cid"] = kArticle;
             cur["title"] = "城市漫步：一条老街的清晨 &amp; 河岸";
             cur["type"] = "post";
             cur["content"] = body(c);
             cur["tags"] = Json::array(
                 {{{"mid", 3}, {"name", " 城市漫步 "}}, {{"mid", 4}, {"name", "摄影"}}});
             cur["category"] = Json::array({{{"mid", 2}, {"name", "生活"}}});
             cur["author"] = {{"uid", 1001}, {"screenName", member(c, 1001)["nickname"]}};
             cur["created"] = "2026-12-01 09:30:00";
             cur["view"] = 12345;
             // A fixed number, larger than the 40 comments that can be listed, and not changed by
             // create_comment.
             cur["commentsNum"] = 120;
             cur["like_num"] = state->articleLikes;
             cur["is_like"] = state->articleLike;
             cur["is_favorite"] = state->articleFavorite;
             Json data = Json::object();
             data["cur"] = cur;
             data["share_text"] = "【Orvane】城市漫步 https://www.orvane.net/c/19001";
             data["hot_search"] = {{"id", 460},
                                   {"title", "周末去哪儿：河岸夜市"},
                                   {"url_str", "homecontentdetailpage??id=10002"},
                                   {"redirect_type", 1},
                                   {"report_id", 460},
                                   {"report_type", 1}};
             data["banner"] = c.homeBanner;
             // front() needs a non-empty list; without contents the "next" key is left out.
             if (!c.contents.empty())
                 data["next"] = c.contentCard(c.contents.front());
             data["qun_ad"] = c.adverts["qun_ad"];
             data["redbag_ad"] = c.adverts["redbag_ad"];
             data["is_subscribe"] = 0;
             return RouteTable::ok(std::move(data));
         });

    wrap(server, "/api/contents/trigger_like",
         [state](DemoContent&, const DemoCall& call) -> std::optional<Reply> {
             if (call.integer("cid", -1) != kArticle)
                 return std::nullopt;
             state->articleLike = state->articleLike ? 0 : 1;
             // The start state is liked with a count of 0, so the first toggle would give -1 and
             // is held at 0. The second toggle then gives liked with 1.
             state->articleLikes =
                 std::max(0LL, state->articleLikes + (state->articleLike ? 1 : -1));
             return RouteTable::ok(
                 {{"is_like", state->articleLike}, {"like_num", state->articleLikes}});
         });

    wrap(server, "/api/contents/trigger_favorite",
         [state](DemoContent&, const DemoCall& call) -> std::optional<Reply> {
             if (call.integer("cid", -1) != kArticle)
                 return std::nullopt;
             state->articleFavorite = state->articleFavorite ? 0 : 1;
             return RouteTable::ok({{"is_favorite", state->articleFavorite}});
         });

    // Pages of 15 whose cursor is a text naming the last comment of the page.
    wrap(server, "/api/contents/list_comments_v1",
         [state, ensure](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             if (call.integer("cid", -1) != kArticle)
                 return std::nullopt;
             ensure(c);
             const long long page = call.page();
             Json list = Json::array();
             // Pages count from 1: page 3 covers the indexes 30 to 39 and so has ten comments, and
             // page 4 is empty.
             for (long long i = (page - 1) * 15; i < page * 15 && i < kComments; ++i)
                 list.push_back(view(*state, state->comments[size_t(i)]));
             // Page 1 ends with the comment 190114 and gives "ix-190114". An empty page has no
             // last comment, so the client gets its own cursor back unchanged.
             const std::string cursor =
                 list.empty() ? call.text("last_ix")
                              : "ix-" + std::to_string(list.back()["coid"].get<long long>());
             return RouteTable::ok({{"list", list}, {"last_ix", cursor}});
         });

    wrap(server, "/api/contents/list_reply_comments_v1",
         [state, ensure](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             const long long coid = call.integer("coid", -1);
             if (coid < kFirstCoid || coid >= kFirstCoid + kComments)
                 return std::nullopt;
             ensure(c);
             Json list = Json::array();
             // Only the second comment has a list of its own: page 1 holds 15 replies, page 2 the
             // last five. The other comments of the article get an empty list instead of the
             // fallback.
             if (coid == kFirstCoid + 1) {
                 const long long page = call.page();
                 for (long long i = (page - 1) * 15; i < page * 15 && i < 20; ++i)
                     list.push_back(view(*state, state->replies[size_t(i)]));
             }
             return RouteTable::ok({{"list", list}});
         });

    wrap(server, "/api/contents/like_comment",
         [state](DemoContent&, const DemoCall& call) -> std::optional<Reply> {
             const long long coid = call.integer("coid", -1);
             // The range 190100 to 192099 takes in comments and replies. Ids in between that name
             // neither are toggled as well but appear in no list.
             if (coid < kFirstCoid || coid >= kFirstCoid + 2000)
                 return std::nullopt;
             // insert() reports false when the id was already there, so a second like takes the
             // first one back.
             if (!state->likedComments.insert(coid).second)
                 state->likedComments.erase(coid);
             return RouteTable::ok({{"is_like", state->likedComments.count(coid) ? 1 : 0}});
         });

    wrap(server, "/api/contents/create_comment",
         [](DemoContent&, const DemoCall& call) -> std::optional<Reply> {
             if (call.integer("cid", -1) != kArticle)
                 return std::nullopt;
             if (call.text("text").empty())
                 return RouteTable::refuse("评论内容不能为空");
             // The new comment is not stored: the id is 0 and the comment list stays as it was, in
             // line with the message that it awaits approval.
             return Reply{RouteTable::envelope(1, "评论成功，审核后展示", {{"coid", 0}}), 200};
         });
}
