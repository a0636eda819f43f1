/*
 * Answers the community requests from one shared `DemoContent`: feeds and search, publishing and
 * reading posts, comments, and the pages about people. A feed collects pointers to the posts that
 * pass its filters, `sortPosts` orders them, and `views` turns one page of them into replies for
 * the reader. A new post starts hidden, with a time stamp in `_approve_at`; `approveDue` later
 * makes it public, and `isPublic` is the test that keeps it out of the feeds until then. Replies
 * to comments also go into `repliesToMe`, which the content comments share and tell apart by
 * `_kind`.
 */
#include "core/community_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/markdown_html.h"
#include "core/standin_server.h"
#include "core/user_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>

namespace {

using Reply = RouteTable::Reply;

// Approval alone is not enough: a post with status 1 and is_finished 0 still waits for release and
// stays out of the feeds.
bool isPublic(const Json& p) {
    return p["status"] == 1 && p["is_finished"] == 1;
}

// The pictures and videos of a post's rendered body, in their order, as the post's media.
Json mediaOf(const std::string& html) {
    // Group 1 is a picture's address, groups 2 and 3 a video's cover and address. The pattern
    // expects the attributes in exactly this order, so it has to change together with the HTML
    // that `MarkdownHtml::render` writes.
    static const std::regex item(R"re(<img src="([^"]+)"|<video pic="([^"]+)" src="([^"]+)")re");
    // Undoes the escaping of ampersands in attribute values. Stepping past the ampersand just
    // written keeps the decoding to one level: "&amp;amp;" becomes "&amp;" and not "&".
    const auto plain = [](std::string text) {
        for (size_t at = 0; (at = text.find("&amp;", at)) != std::string::npos; ++at)
            text.replace(at, 5, "&");
        return text;
    };
    Json medias = Json::array();
    for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
        const std::smatch& m = *it;
        const bool picture = m[1].matched;
        const std::string url = plain(picture ? m.str(1) : m.str(3));
        medias.push_back({{"media_url", url},
                          {"cover", picture ? url : plain(m.str(2))},
                          {"thumb_width", picture ? 800 : 1600},
                          {"thumb_height", picture ? 600 : 900},
                          {"type", picture ? 1 : 2}});
    }
    return medias;
}

// The body as its summary reads it: its pictures and videos left out (they are the media).
std::string withoutMedia(const std::string& markdown) {
    static const std::regex media(R"re(!\[[^\]]*\]\([^\s)]+\)|\[dplayer [^\]]*\])re");
    std::string text = std::regex_replace(markdown, media, "");
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Milliseconds on a clock that never runs backwards, so changing the system time cannot hurry or
// delay an approval. The value has no meaning as a date or in another run of the program.
long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Orders the posts in place. The sorts are stable, so ties keep the order of `c.posts`, and a name
// not listed here, such as "free" or an empty one, leaves the order alone.
void sortPosts(std::vector<const Json*>& items, const std::string& sort) {
    if (sort == "hot")
        std::stable_sort(items.begin(), items.end(), [](const Json* a, const Json* b) {
            return a->at("_hot").get<long long>() > b->at("_hot").get<long long>();
        });
    else if (sort == "recommend")
        std::stable_sort(items.begin(), items.end(), [](const Json* a, const Json* b) {
            // Chosen posts lead whatever their heat: is_best 1 with _hot 5 comes before is_best 0
            // with _hot 900.
            if (a->at("is_best") != b->at("is_best"))
                return a->at("is_best") > b->at("is_best");
            return a->at("_hot").get<long long>() > b->at("_hot").get<long long>();
        });
    else if (sort == "new") // newest first, so that a post just approved leads
        std::stable_sort(items.begin(), items.end(), [](const Json* a, const Json* b) {
            // Compared as text, which is right only while the time format sorts like the time
            // itself.
            return a->at("created_at").get<std::string>() > b->at("created_at").get<std::string>();
        });
}

// Builds one page of post views; only the posts on that page are rendered. Pages count from 1:
// page 2 with limit 15 starts at index 15 and ends at 29, and a page past the end gives an empty
// array.
Json views(const DemoContent& c, const std::vector<const Json*>& items, long long uid,
           long long page, long long limit) {
    std::vector<Json> out;
    const size_t from = size_t((page - 1) * limit);
    for (size_t i = from; i < items.size() && i < from + size_t(limit); ++i)
        out.push_back(c.postView(*items[i], uid));
    return Json(out);
}

Json topicsOf(const DemoContent& c, long long cate) {
    Json out = Json::array();
    for (const auto& t : c.topics)
        if (cate == 0 || t["cate_id"] == cate)
            out.push_back(t);
    return out;
}

// The attachments of a post comment: "" or "[]" for none, else a JSON list of up to three
// pictures or one video as the photo bar sends them.
std::optional<Json> medias(const Json& value, std::string* why) {
    // Starts as an empty array, so null and an empty string both mean no attachments.
    Json list = Json::array();
    if (value.is_array()) {
        list = value;
    } else if (value.is_string() && !value.get<std::string>().empty()) {
        // Parsing without exceptions: malformed text yields a discarded value, which fails the
        // array test below like a number or an object does.
        list = Json::parse(value.get<std::string>(), nullptr, false);
    } else if (!value.is_null() && !value.is_string()) {
        list = Json();
    }
    if (!list.is_array()) {
        *why = "附件格式错误";
        return std::nullopt;
    }
    int pictures = 0, videos = 0;
    Json out = Json::array();
    for (const auto& m : list) {
        // The object test has to come first, since `value` throws on anything else.
        if (!m.is_object() || !m.value("media_url", Json()).is_string() ||
            !m.value("type", Json()).is_number_integer()) {
            *why = "附件格式错误";
            return std::nullopt;
        }
        // A type other than 2 counts as a picture and is stored as 1.
        const int type = m["type"].get<int>();
        (type == 2 ? videos : pictures)++;
        out.push_back({{"media_url", m["media_url"]},
                       {"cover", m.value("cover", std::string())},
                       {"thumb_width", m.value("thumb_width", 100)},
                       {"thumb_height", m.value("thumb_height", 100)},
                       {"type", type == 2 ? 2 : 1}});
    }
    // The two kinds cannot be mixed: three pictures pass, one video passes, one picture with one
    // video is refused.
    if (pictures > 3 || videos > 1 || (pictures && videos)) {
        *why = "最多上传三张图片或一个视频";
        return std::nullopt;
    }
    return out;
}

} // namespace

std::string CommunityRoutes::summary(const std::string& body) {
    // At most kSummaryLength characters: a cut never falls inside a character's bytes.
    size_t characters = 0, at = 0;
    for (; at < body.size(); ++at) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted. The
        // loop stops at the first byte of character 121; with three-byte characters that is offset
        // 360. A shorter body is returned whole.
        const auto byte = static_cast<unsigned char>(body[at]);
        if ((byte & 0xC0) != 0x80 && characters++ == kSummaryLength)
            break;
    }
    return body.substr(0, at);
}

namespace {

// Topic categories, topics, the feeds and search.
void installCommunityFeeds(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/community/list_cate", [](DemoContent& c, const DemoCall&) {
        return RouteTable::ok({{"list", c.topicCates}});
    });

    add("/api/community/list_topic", [](DemoContent& c, const DemoCall& call) {
        std::vector<Json> list;
        for (const auto& t : topicsOf(c, call.integer("cate_id", -1)))
            list.push_back(t);
        return RouteTable::ok({{"list", DemoContent::page(list, call.page(), 15)}});
    });

    add("/api/community/topic_detail", [](DemoContent& c, const DemoCall& call) {
        // `topic` points into the stored topics, so the raised view_num stays for later requests
        // and is already in this reply.
        Json* t = c.topic(call.integer("topic_id", -1));
        if (!t)
            return RouteTable::refuse("话题不存在");
        (*t)["view_num"] = (*t)["view_num"].get<long long>() + 1;
        return RouteTable::ok(*t);
    });

    add("/api/community/list_topic_post", [](DemoContent& c, const DemoCall& call) {
        const long long topic = call.integer("topic_id", -1);
        std::vector<const Json*> items;
        for (const auto& p : c.posts)
            if (isPublic(p) && p["topic"]["id"] == topic)
                items.push_back(&p);
        sortPosts(items, call.text("cate"));
        const bool first = call.page() == 1;
        const Json* t = c.topic(topic);
        Json data = Json::object();
        data["list"] = views(c, items, call.uid(), call.page(), 15);
        data["banner"] = first ? c.communityBanner : Json::array();
        data["topics"] = first && t ? topicsOf(c, (*t)["cate_id"].get<long long>()) : Json::array();
        return RouteTable::ok(std::move(data));
    });

    add("/api/community/list_construct", [](DemoContent& c, const DemoCall& call) {
        // "follow", "subscription" and "category" each narrow the public posts; another type
        // leaves them unfiltered.
        const std::string type = call.text("type");
        const long long category = call.integer("category_id", 0);
        std::string sort = call.text("sort");
        std::vector<const Json*> items;
        for (const auto& p : c.posts) {
            if (!isPublic(p))
                continue;
            const long long author = p["_author"].get<long long>();
            if (type == "follow" && !c.follows.count({call.uid(), author}))
                continue;
            if (type == "subscription" && !c.clubMembers.count({call.uid(), author}))
                continue;
            if (type == "category" && p["_cate"] != category)
                continue;
            items.push_back(&p);
        }
        // In this feed "new" is read as "recommend", so chosen posts lead. "hot" stays as it is,
        // and the other types do sort by time.
        if (type == "recommend" && sort == "new")
            sort = "recommend";
        sortPosts(items, sort);
        const bool first = call.page() == 1;
        // Up to eight topics, on page 1 of two types; for "recommend", category 0 takes them from
        // the whole community.
        Json topics = Json::array();
        if (first && (type == "category" || type == "recommend"))
            for (const auto& t : topicsOf(c, type == "category" ? category : 0))
                if (topics.size() < 8)
                    topics.push_back(t);
        Json data = Json::object();
        data["list"] = views(c, items, call.uid(), call.page(), 15);
        data["banner"] = first ? c.communityBanner : Json::array();
        data["topics"] = topics;
        return RouteTable::ok(std::move(data));
    });

    add("/api/community/search", [](DemoContent& c, const DemoCall& call) {
        const std::string word = call.text("word");
        if (word.empty())
            return RouteTable::refuse("请输入搜索内容");
        // A plain byte search in the post's title and its topic's name, so case matters. The body
        // is not searched, and the hits keep the order of `c.posts`.
        std::vector<const Json*> items;
        for (const auto& p : c.posts)
            if (isPublic(p) &&
                (p["title"].get<std::string>().find(word) != std::string::npos ||
                 p["topic"]["name"].get<std::string>().find(word) != std::string::npos))
                items.push_back(&p);
        return RouteTable::ok({{"list", views(c, items, call.uid(), call.page(), call.limit())},
                               {"last_ix", std::to_string(call.page())}});
    });
}

// Posts: publishing, the detail, likes and favourites.
void installPosts(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/community/create_post", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const auto me = c.users.byUid(call.uid());
        if (me->value("ban_post", 0) == 1)
            return RouteTable::refuse("你已被禁言，暂时不能发帖");
        Json* t = c.topic(call.integer("topic_id", -1));
        if (!t)
            return RouteTable::refuse("请选择话题");
        const std::string title = call.text("title"), body = call.text("content");
        if (title.empty() || body.empty())
            return RouteTable::refuse("标题和内容不能为空");
        const long long paid = call.integer("is_subscribe", 0) == 1 ? 1 : 0;
        if (paid && me->value("post_club_id", 0) <= 0)
            return RouteTable::refuse("开通会员圈后才能发布付费帖子");
        // Ids follow from the number of posts: with 40 stored, the new one is 60041. This holds
        // only while posts are never removed, or an id would be given twice.
        const long long id = 60001 + (long long)c.posts.size();
        Json p = Json::object();
        p["id"] = id;
        p["title"] = title;
        // Pictures and videos are cut before the length is counted, so they use up none of the 120
        // characters.
        p["content_word"] = CommunityRoutes::summary(withoutMedia(body));
        p["created_at"] = DemoContent::timeText(0);
        p["is_best"] = 0;
        p["comment_num"] = 0;
        p["view_num"] = 0;
        p["like_num"] = 0;
        p["topic"] = {{"id", (*t)["id"]}, {"name", (*t)["name"]}};
        p["is_subscribe"] = paid;
        p["status"] = 0;
        p["refuse_reason"] = "";
        p["is_finished"] = 0;
        p["_author"] = call.uid();
        p["_cate"] = (*t)["cate_id"];
        // Rendering comes first because `mediaOf` reads the finished HTML, not the Markdown.
        p["_body"] = MarkdownHtml::render(body, c.files);
        p["medias"] = mediaOf(p["_body"].get<std::string>());
        p["_hot"] = 0;
        // Approved once its wait is over (`DemoContent::approveDue`).
        p["_approve_at"] = steadyMs() + c.approvalDelay.count();
        // `p` is empty after the move, so the reply below uses `id`.
        c.posts.push_back(std::move(p));
        return Reply{RouteTable::envelope(1, "发布成功，审核通过后展示", {{"id", id}}), 200};
    });

    add("/api/community/post_detail", [](DemoContent& c, const DemoCall& call) {
        Json* p = c.post(call.integer("id", -1));
        // The author may open a post that is not public. Others get the same answer as for an
        // unknown id.
        if (!p || (!isPublic(*p) && (*p)["_author"] != call.uid()))
            return RouteTable::refuse("帖子不存在或正在审核中");
        (*p)["view_num"] = (*p)["view_num"].get<long long>() + 1;
        Json detail = c.postView(*p, call.uid(), true);
        detail["shareText"] = "【Orvane 社区】" + (*p)["title"].get<std::string>() +
                              " https://www.orvane.net/p/" +
                              std::to_string((*p)["id"].get<long long>());
        // The notice after these two depends on the id's remainder by 6: 60006 gets `notice`,
        // 60009 gets `notice_url`, and 60007 none.
        detail["qun_ad"] = c.adverts["qun_ad"];
        detail["redbag_ad"] = c.adverts["redbag_ad"];
        // A notice of each kind: a page of the program, or an address for the browser.
        if ((*p)["id"].get<long long>() % 6 == 0)
            detail["notice"] = c.adverts["notice"];
        else if ((*p)["id"].get<long long>() % 6 == 3)
            detail["notice"] = c.adverts["notice_url"];
        return RouteTable::ok({{"detail", detail}, {"banner", c.communityBanner}});
    });

    add("/api/community/like", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        Json* p = c.post(call.integer("id", -1));
        if (call.text("type") != "post" || !p)
            return RouteTable::refuse("帖子不存在");
        return toggle(c.postLikes, call.uid(), (*p)["id"].get<long long>(), *p, "like_num",
                      "is_like");
    });

    add("/api/community/favorite", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        Json* p = c.post(call.integer("id", -1));
        if (!p)
            return RouteTable::refuse("帖子不存在");
        const long long id = (*p)["id"].get<long long>();
        // Inserting also tells whether the pair was new. If it was there already, the call removes
        // it, so a second request undoes the first: is_favorite 1, then 0.
        const bool on = c.postFavorites.insert({call.uid(), id}).second;
        if (!on)
            c.postFavorites.erase({call.uid(), id});
        return Reply{
            RouteTable::envelope(1, on ? "收藏成功" : "已取消收藏", {{"is_favorite", on ? 1 : 0}}),
            200};
    });

    add("/api/community/list_favorite", [](DemoContent& c, const DemoCall& call) {
        std::vector<const Json*> items;
        for (const auto& p : c.posts)
            if (c.postFavorites.count({call.uid(), p["id"].get<long long>()}))
                items.push_back(&p);
        return RouteTable::ok({{"list", views(c, items, call.uid(), call.page(), 15)},
                               {"last_ix", std::to_string(call.page())}});
    });
}

// Comments and replies under posts.
void installPostComments(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/community/post_comments_v1", [](DemoContent& c, const DemoCall& call) {
        const long long id = call.integer("id", -1);
        std::vector<Json> all;
        // Comments are appended as they arrive, so walking backwards puts the newest first; the
        // stable sort then lifts the pinned ones without disturbing that order.
        for (auto it = c.postComments.rbegin(); it != c.postComments.rend(); ++it)
            if ((*it)["post_id"] == id)
                all.push_back(c.postCommentView(*it, call.uid()));
        std::stable_sort(all.begin(), all.end(),
                         [](const Json& a, const Json& b) { return a["is_top"] > b["is_top"]; });
        // The page itself is the data here, without the "list" wrapper that `comments_v1` uses.
        return RouteTable::ok(DemoContent::page(all, call.page(), call.limit()));
    });

    add("/api/community/create_comment", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const std::string text = call.text("content");
        std::string why;
        const auto attached = medias(call.params().value("medias", Json("")), &why);
        if (!attached)
            return RouteTable::refuse(why);
        if (text.empty() && attached->empty())
            return RouteTable::refuse("评论内容不能为空");
        const long long postId = call.integer("post_id", 0);
        const long long commentId = call.integer("comment_id", 0);
        Json comment = {{"id", c.nextCommentId++},
                        {"post_id", postId},
                        {"comment", text},
                        {"created_at", DemoContent::timeText(0)},
                        {"is_top", 0},
                        {"like_num", 0},
                        {"medias", *attached},
                        {"_uid", call.uid()}};
        // Uid of the person answered; it stays 0 for a comment on the post itself, and then nobody
        // is notified.
        long long target = 0;
        const Json* post = nullptr;
        if (commentId == 0) {
            Json* p = c.post(postId);
            if (!p || !isPublic(*p))
                return RouteTable::refuse("帖子不存在");
            comment["_replies"] = Json::array();
            c.postComments.push_back(comment);
            (*p)["comment_num"] = (*p)["comment_num"].get<long long>() + 1;
            post = p;
        } else {
            // `parent` is set when the comment answered is itself a reply. The new reply then
            // joins the same top comment, so threads stay one level deep, and `_to` names the
            // person answered; otherwise `_to` is 0.
            Json* parent = nullptr;
            Json* to = c.postComment(commentId, &parent);
            if (!to)
                return RouteTable::refuse("评论不存在");
            if (!attached->empty())
                return RouteTable::refuse("回复不能带图片或视频");
            target = (*to)["_uid"].get<long long>();
            // A reply belongs to the post of the comment it answers, whatever post_id the request
            // gave.
            comment["post_id"] = (*to)["post_id"];
            comment["_to"] = parent ? target : 0;
            (parent ? *parent : *to)["_replies"].push_back(comment);
            post = c.post((*to)["post_id"].get<long long>());
        }
        if (target && target != call.uid() && post) {
            const auto me = c.users.byUid(call.uid());
            // New entries go to the front, so the list reads newest first. `_kind` 1 marks a post;
            // content comments write 0, and the two listing routes filter on it.
            c.repliesToMe[target].insert(
                c.repliesToMe[target].begin(),
                Json{
                    {"thumb", me->value("thumb", std::string())},
                    {"author", me->value("nickname", std::string())},
                    {"parent", 1},
                    {"reply_author", c.member(target)["nickname"]},
                    {"text", text},
                    {"contents", {{"title", (*post)["title"]}, {"created", (*post)["created_at"]}}},
                    {"cid", (*post)["id"]},
                    {"created", DemoContent::timeText(0)},
                    {"_kind", 1}});
            c.users.update(target,
                           [](Json& u) { u["unread_reply"] = u.value("unread_reply", 0LL) + 1; });
        }
        return Reply{RouteTable::envelope(1, "评论成功", {{"id", comment["id"]}}), 200};
    });

    add("/api/community/comments_v1", [](DemoContent& c, const DemoCall& call) {
        Json* head = c.postComment(call.integer("comment_id", -1));
        std::vector<Json> all;
        if (head)
            for (const auto& r : (*head)["_replies"])
                all.push_back(c.postCommentView(r, call.uid(), false));
        return RouteTable::ok({{"list", DemoContent::page(all, call.page(), call.limit())}});
    });

    add("/api/community/like_comment", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        // Finds replies as well as top comments; new ones of both kinds are numbered from one
        // counter, so a single set of likes can serve both.
        Json* comment = c.postComment(call.integer("comment_id", -1));
        if (!comment)
            return RouteTable::refuse("评论不存在");
        return toggle(c.postCommentLikes, call.uid(), (*comment)["id"].get<long long>(), *comment,
                      "like_num", "is_like");
    });

    add("/api/community/list_my_comments", [](DemoContent& c, const DemoCall& call) {
        std::vector<Json> mine;
        for (const auto& r : c.repliesToMe[call.uid()])
            if (r["_kind"] == 1) {
                Json row = r;
                row.erase("_kind");
                mine.push_back(row);
            }
        return RouteTable::ok({{"list", DemoContent::page(mine, call.page(), 15)}});
    });
}

// The reader's own posts, another user's posts and ratings.
void installCommunityPeople(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/community/list_my_new", [](DemoContent& c, const DemoCall& call) {
        const std::string cate = call.text("cate");
        const long long paid = call.integer("is_subscribe", 0);
        // Status 0 waits for approval, 2 was refused; otherwise is_finished decides between shown
        // and waiting for release.
        const auto state = [](const Json& p) {
            if (p["status"] == 0)
                return "wait";
            if (p["status"] == 2)
                return "unpass";
            return p["is_finished"] == 1 ? "pass" : "wait_release";
        };
        std::map<std::string, long long> counts;
        std::vector<const Json*> items;
        for (const auto& p : c.posts) {
            // Paid and free posts are counted apart: the four totals cover the kind that was asked
            // for.
            if (p["_author"] != call.uid() || p["is_subscribe"] != paid)
                continue;
            // Counted before the `cate` test, so the totals cover the other states too, not just
            // the one listed.
            counts[state(p)]++;
            if (state(p) == cate)
                items.push_back(&p);
        }
        Json data = Json::object();
        data["list"] = views(c, items, call.uid(), call.page(), call.limit());
        // Reading a missing key from `counts` yields 0, so all four fields are present. Two
        // waiting posts and one shown give wait_ct 2, pass_ct 1 and 0 for the rest.
        for (const char* k : {"pass", "wait", "unpass", "wait_release"})
            data[std::string(k) + "_ct"] = counts[k];
        return RouteTable::ok(std::move(data));
    });

    add("/api/community/list_peer_posts", [](DemoContent& c, const DemoCall& call) {
        const long long aff = call.integer("aff", -1);
        std::optional<Json> user;
        // Users without an aff read as 0 here, so a request for 0 must not match them.
        for (const auto& u : c.users.all())
            if (u.value("aff", 0LL) == aff && aff != 0)
                user = u;
        if (!user)
            return RouteTable::refuse("用户不存在");
        const long long uid = (*user)["uid"].get<long long>();
        const std::string sort = call.text("sort");
        std::vector<const Json*> items;
        // Readers see their own unpublished posts here, others do not. "free" is a filter and no
        // sort name, so those posts keep their stored order.
        for (const auto& p : c.posts)
            if (p["_author"] == uid && (isPublic(p) || uid == call.uid()) &&
                (sort != "free" || p["is_subscribe"] == 0))
                items.push_back(&p);
        sortPosts(items, sort);
        return RouteTable::ok({{"list", views(c, items, call.uid(), call.page(), call.limit())},
                               {"info", c.publicUser(uid, call.uid())}});
    });

    add("/api/community/score", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const long long aff = call.integer("aff", -1);
        const double score = call.real("score", -1);
        if (score <= 0 || score > 5)
            return RouteTable::refuse("请选择 0.5 到 5 分");
        std::optional<Json> user;
        for (const auto& u : c.users.all())
            if (u.value("aff", 0LL) == aff)
                user = u;
        if (!user || (*user).value("auth_status", 0) != 1)
            return RouteTable::refuse("该用户不是认证创作者");
        const long long uid = (*user)["uid"].get<long long>();
        if (uid == call.uid())
            return RouteTable::refuse("不能给自己评分");
        // The insert is both the record and the check for a second rating. It comes after the
        // other refusals, because a rating refused later would still use up the reader's one
        // chance.
        if (!c.scores.insert({call.uid(), uid}).second)
            return RouteTable::refuse("你已经评过分了");
        // The standing score weighs as much as 20 ratings. The new pair is already in the set, so
        // the first rating makes this 21.
        long long raters = 20;
        for (const auto& [from, to] : c.scores)
            raters += to == uid ? 1 : 0;
        char text[16];
        // The old mean counts raters - 1 times: 3.0 rated 5 as the first gives (3.0 * 20 + 5) / 21
        // = 3.095, stored as "3.1". The next rating starts from the rounded text. `text` is filled
        // in here and read by the reply below.
        c.users.update(uid, [&](Json& u) {
            const double old = std::stod(u.value("work_score", std::string("0.0")));
            std::snprintf(text, sizeof text, "%.1f",
                          (old * double(raters - 1) + score) / double(raters));
            u["work_score"] = text;
        });
        return Reply{RouteTable::envelope(1, "评分成功", {{"work_score", text}}), 200};
    });
}

} // namespace

void CommunityRoutes::install(StandinServer& server) {
    installCommunityFeeds(server);
    installPosts(server);
    installPostComments(server);
    installCommunityPeople(server);
}

// Publishes the posts whose wait is over by setting both fields that `isPublic` tests. Until this
// runs such a post stays hidden, however long ago its time came.
void DemoContent::approveDue() {
    const long long now = steadyMs();
    for (Json& p : posts) {
        const auto at = p.find("_approve_at");
        if (at == p.end() || at->get<long long>() > now)
            continue;
        // Erasing the field makes the change happen once, so a later change of status is not
        // overwritten.
        p.erase(at);
        p["status"] = 1;
        p["is_finished"] = 1;
    }
}
