/*
 * Fills a DemoContent with the community and its comments, computing most fields from running
 * numbers and record ids over the text tables. Community numbers topic posts and the demo users'
 * own posts from one counter; Comments then walks the finished articles and posts and attaches
 * comments and replies to them. Each holds a reference to the content and a generator with a fixed
 * seed, so the same tables and users give the same numbers on each start, while times follow the
 * clock. Users must exist before either runs, and the posts before their comments.
 */
#include "core/demo_content.h"

#include "core/demo_tables.h"
#include "core/user_table.h"

#include <algorithm>
#include <random>

using namespace DemoTables;

namespace {

// Builds the community into the content: topic categories, topics with their posts, the demo
// users' own posts in every review state and the community banner.
class Community {
public:
    explicit Community(DemoContent& content) : c(content) {}

    void topicsAndPosts();
    void ownPosts();
    void banner();

private:
    // Both ends are included, so pick(60, 3000) can return 60 or 3000. `hi` must not be below
    // `lo`: with hi = lo - 1 the divisor would be zero. Each call advances `rng`, so adding or
    // moving a call changes the values drawn after it.
    int pick(int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; }
    std::string img(const std::string& path) const { return c.files + "/img/" + path; }
    Json post(const TopicRow& t, size_t i, long long author);

    DemoContent& c;
    std::mt19937 rng{1216};
    // The number of the next post, carried on from topicsAndPosts() into ownPosts(). Post ids are
    // 60001 + n, so resetting it between the two would give duplicate ids.
    long long n = 0;
};

// Most of what varies between posts follows from `n`. For n = 4 the id is 60005, the four pictures
// are post/4.jpg to post/7.jpg, and 4 % 9 == 4 adds a video with the cover video_0.jpg. Pictures
// and video go both into `medias` and into the HTML body, and the two must name the same
// addresses.
Json Community::post(const TopicRow& t, size_t i, long long author) {
    const auto who = c.users.byUid(author);
    // Only an author with a club can have paid posts, and then only on numbers divisible by three.
    // An author missing from the user table counts as having no club.
    const bool paid = who && who->value("post_club_id", 0) > 0 && n % 3 == 0;
    Json medias = Json::array();
    const int pictures = int(n % 6);
    std::string body = "<p>" + std::string(t.titles[i]) + "。" +
                       std::string(comments()[size_t(n) % comments().size()]) + "</p>";
    for (int m = 0; m < pictures && m < 5; ++m) {
        const std::string url = img("post/" + std::to_string((n + m) % 24) + ".jpg");
        medias.push_back({{"media_url", url},
                          {"cover", url},
                          {"thumb_width", 800},
                          {"thumb_height", 600},
                          {"type", 1}});
        body += "<p><img src=\"" + url + "\"></p>";
    }
    // A paid post gets a video because postView() withholds only videos from readers outside the
    // club. The other condition gives free posts a video too: n % 9 == 4 means n % 3 == 1, so it
    // never picks a paid one.
    if (n % 9 == 4 || paid) {
        const std::string cover = img("post/video_" + std::to_string(n % 4) + ".jpg");
        medias.push_back({{"media_url", c.files + "/video/demo.mp4"},
                          {"cover", cover},
                          {"thumb_width", 1600},
                          {"thumb_height", 900},
                          {"type", 2}});
        body += "<video pic=\"" + cover + "\" src=\"" + c.files + "/video/demo.mp4\"></video>";
    }
    body += "<p>欢迎在评论区交流。</p>";
    Json p = Json::object();
    p["id"] = 60001 + n;
    p["title"] = t.titles[i];
    p["content_word"] =
        std::string(t.titles[i]) + "，" + comments()[size_t(n + 3) % comments().size()] + "。";
    p["medias"] = medias;
    // Each number is five hours older than the one before, and the random part stays under an
    // hour, so the posts run from newest to oldest. Post 0 is 1 to 50 minutes old, post 2 a little
    // over ten hours.
    p["created_at"] = DemoContent::timeText(long(n) * 5 * 3600 + pick(60, 3000));
    p["is_best"] = n % 7 == 0 ? 1 : 0;
    p["comment_num"] = 0;
    p["view_num"] = pick(30, 90000);
    p["like_num"] = pick(0, 3000);
    p["topic"] = {{"id", t.id}, {"name", t.name}};
    p["is_subscribe"] = paid ? 1 : 0;
    p["status"] = 1;
    p["refuse_reason"] = "";
    p["is_finished"] = 1;
    // Keys with a leading underscore are for the server alone: withoutInternal() drops them, and
    // postView() reads `_author` and `_body` from the stored record.
    p["_author"] = author;
    p["_cate"] = t.cate;
    p["_body"] = body;
    // A like weighs as much as ten views: 1000 views and 50 likes give 1500. The numbers are read
    // back from `p` because another pick() would draw different ones.
    p["_hot"] = p["view_num"].get<long long>() + p["like_num"].get<long long>() * 10;
    return p;
}

void Community::topicsAndPosts() {
    for (size_t i = 0; i < topicCates().size(); ++i)
        c.topicCates.push_back({{"id", long(i) + 1}, {"name", topicCates()[i]}});

    const long long authors[] = {1002, 1004, 1005, 1006, 1007, 1008, 1009, 1001, 1003, 1010};
    for (const TopicRow& t : topicRows()) {
        c.topics.push_back({{"id", t.id},
                            {"name", t.name},
                            {"intro", t.intro},
                            {"thumb", img("topic/" + std::to_string(t.id) + ".jpg")},
                            {"post_num", 0},
                            {"view_num", pick(2000, 380000)},
                            {"cate_id", t.cate}});
        for (size_t i = 0; i < t.titles.size(); ++i, ++n) {
            // Multiplying by three visits all ten authors once in every ten posts, and n / 10
            // shifts the start for the next ten. Post 0 goes to 1002, post 1 to 1006 and post 10
            // to 1004.
            const long long author = authors[(n * 3 + n / 10) % std::size(authors)];
            c.posts.push_back(post(t, i, author));
            c.topics.back()["post_num"] = c.topics.back()["post_num"].get<long long>() + 1;
        }
    }
}

void Community::ownPosts() {
    // The demo users' own posts in every review state.
    const struct {
        long long author;
        const char* title;
        int status;
        int finished;
        const char* reason;
        int paid;
    } own[] = {
        {1002, "新片拍摄计划征集意见", 0, 0, "", 0},
        {1002, "会员专享：拍摄花絮第一期", 1, 0, "", 1},
        {1002, "这条帖子含有外部链接", 2, 1, "内容含有站外引流链接，请修改后重新提交", 0},
        {1001, "第一次发帖，请多关照", 0, 0, "", 0},
        {1001, "旅行照片合集（重复提交）", 2, 1, "与已发布内容重复", 0},
    };
    for (const auto& o : own) {
        // The topic is chosen before `n` moves on below. The id also takes the old value, but the
        // time takes the new one: with n = 40 the post gets id 60041 and is 41 hours old.
        const TopicRow& t = topicRows()[size_t(n % topicRows().size())];
        Json p = Json::object();
        p["id"] = 60001 + n++;
        p["title"] = o.title;
        p["content_word"] = std::string(o.title) + "，欢迎大家留言。";
        // Own posts have no media, not even the paid one, so postView() has to add the video
        // placeholder for it.
        p["medias"] = Json::array();
        p["created_at"] = DemoContent::timeText(long(n) * 3600);
        p["is_best"] = 0;
        p["comment_num"] = 0;
        p["view_num"] = 0;
        p["like_num"] = 0;
        p["topic"] = {{"id", t.id}, {"name", t.name}};
        p["is_subscribe"] = o.paid;
        p["status"] = o.status;
        p["refuse_reason"] = o.reason;
        p["is_finished"] = o.finished;
        p["_author"] = o.author;
        p["_cate"] = t.cate;
        p["_body"] = "<p>" + std::string(o.title) + "</p>";
        p["_hot"] = 0;
        c.posts.push_back(std::move(p));
    }
}

void Community::banner() {
    const auto advert = &DemoContent::advert;
    c.communityBanner.push_back(advert(411, "本周热门话题", img("banner/topic.jpg"),
                                       "communitytopicdetailpage??id=101", 1));
    c.communityBanner.push_back(
        advert(412, "发帖规则", img("banner/rule.jpg"), "communityrulepage", 1));
    c.communityBanner.push_back(advert(413, "创作者招募", img("banner/creator.jpg"),
                                       "web??url=https%3A%2F%2Fwww.orvane.net%2Fcreator", 1));
}

// Builds the comments of every article and published post, with their replies: a pinned head,
// quotes of an earlier comment, pictures (one or three), a video and an advert.
class Comments {
public:
    explicit Comments(DemoContent& content) : c(content) {}

    void ofContents();
    void ofPosts();
    // The two counters run separately, so the larger one is needed to get past the ids of both
    // kinds of comment.
    long long lastId() const { return std::max(coid, id); }

private:
    int pick(int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; }
    std::string img(const std::string& path) const { return c.files + "/img/" + path; }
    // Neighbouring values of `k` give different people, which the replies rely on to address
    // somebody other than their own author. User 1010, marked official by member(), is not in the
    // list.
    long long person(long long k) const {
        static const long long people[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};
        return people[size_t(k) % std::size(people)];
    }
    // `textKey` is "text" for content comments and "comment" for post comments, matching the key
    // that holds the text in each kind.
    Json quote(const char* textKey, long long uid, const std::string& text) const {
        const Json m = c.member(uid);
        return {{textKey, text}, {"nickname", m["nickname"]}, {"aff", m["aff"]}};
    }
    Json postMedias(long long pid, int i, int count) const;

    DemoContent& c;
    std::mt19937 rng{77};
    // Raised before use, so the first comment gets 700001. Comments and their replies share the
    // counter, which lets one id find either.
    long long coid = 700000;
    long long id = 800000;
};

void Comments::ofContents() {
    for (auto& item : c.contents) {
        const long long cid = item["cid"].get<long long>();
        // For example, cid 105 is divisible by 7 and gets 22 comments, while cid 100 gets 3 + 100
        // % 9 = 4.
        const int count = int(cid % 7 == 0 ? 22 : 3 + cid % 9);
        for (int i = 0; i < count; ++i) {
            const long long uid = person(cid + i * 3);
            Json k = Json::object();
            k["coid"] = ++coid;
            k["cid"] = cid;
            k["text"] = comments()[size_t(cid + i) % comments().size()];
            // Comments are built oldest first; the last one is always 4000 seconds old.
            k["created"] = DemoContent::timeText(long(count - i) * 3700 + 300);
            k["is_top"] = i == 0 && cid % 3 == 0 ? 1 : 0;
            k["like_num"] = pick(0, 300);
            k["_uid"] = uid;
            // The quote repeats comment 1 of the same article: both its person and its text come
            // from the formulas above with i = 1.
            if (i == 2 && cid % 4 == 1)
                k["_quote"] =
                    quote("text", person(cid + 3), comments()[size_t(cid + 1) % comments().size()]);
            k["_replies"] = Json::array();
            // With cid 100, comment 0 gets 100 % 6 = 4 replies, comment 1 gets one, and comments 2
            // and 3 get none.
            const int replies = i % 4 == 0 ? int(cid % 6) : (i % 3 == 1 ? 1 : 0);
            for (int r = 0; r < replies; ++r) {
                Json s = Json::object();
                s["coid"] = ++coid;
                s["cid"] = cid;
                // The qualification is needed because the local count `replies` hides the table
                // function of the same name.
                s["text"] = DemoTables::replies()[size_t(r + i) % DemoTables::replies().size()];
                // The first reply comes 100 seconds after its comment and each further one 10
                // seconds later, so all of them precede the next comment, which follows after 3700
                // seconds.
                s["created"] = DemoContent::timeText(long(count - i) * 3700 + 200 - r * 10);
                s["is_top"] = 0;
                s["like_num"] = pick(0, 40);
                s["_uid"] = person(cid + r + 5);
                // An odd reply addresses the author of the reply before it, since r - 1 in the
                // line above gives the same person. Zero means that it answers the comment itself.
                s["_to"] = r % 2 == 1 ? person(cid + r + 4) : 0;
                k["_replies"].push_back(std::move(s));
            }
            c.contentComments.push_back(std::move(k));
        }
        // Counts top-level comments only, without replies.
        item["commentsNum"] = count;
    }
}

// A comment gets at most one kind of media: pictures sit on comment 1, the advert on comment 2,
// and the video on the last of 20, because pid % 10 == 5 also means pid % 5 == 0 in ofPosts().
Json Comments::postMedias(long long pid, int i, int count) const {
    Json medias = Json::array();
    const auto picture = [&](long long k, int width, int height) {
        medias.push_back({{"media_url", img("post/" + std::to_string(k % 24) + ".jpg")},
                          {"cover", ""},
                          {"thumb_width", width},
                          {"thumb_height", height},
                          {"type", 1}});
    };
    if (i == 1 && pid % 3 == 0)
        picture(pid, 800, 600);
    // Steps of 8 within 24 pictures give three different ones: post 60010 shows 10, 18 and 2.
    if (i == 1 && pid % 3 == 1)
        for (long long k = 0; k < 3; ++k)
            picture(pid + k * 8, 800, 600);
    if (i == 2 && pid % 5 == 0)
        medias.push_back({{"media_url", img("ads/comment.jpg")},
                          {"cover", ""},
                          {"thumb_width", 600},
                          {"thumb_height", 200},
                          {"type", 3},
                          {"ads_url", "minevipcenterpage"},
                          {"redirect_type", 1}});
    // The newest comment, first on its page.
    if (i == count - 1 && pid % 10 == 5)
        medias.push_back({{"media_url", c.files + "/video/demo.mp4"},
                          {"cover", img("post/video_" + std::to_string(pid % 4) + ".jpg")},
                          {"thumb_width", 1600},
                          {"thumb_height", 900},
                          {"type", 2}});
    return medias;
}

void Comments::ofPosts() {
    for (auto& p : c.posts) {
        // Other posts get no comments and keep the `comment_num` of 0 they were built with.
        if (p["status"] != 1)
            continue;
        const long long pid = p["id"].get<long long>();
        // Post 60010 gets 20 comments, post 60012 gets 4, and post 60008 gets none because 60008 %
        // 8 is 0.
        const int count = int(pid % 5 == 0 ? 20 : pid % 8);
        for (int i = 0; i < count; ++i) {
            Json k = Json::object();
            k["id"] = ++id;
            k["post_id"] = pid;
            k["comment"] = comments()[size_t(pid + i * 2) % comments().size()];
            k["created_at"] = DemoContent::timeText(long(count - i) * 2900 + 120);
            k["is_top"] = i == 0 && pid % 4 == 0 ? 1 : 0;
            k["like_num"] = pick(0, 200);
            k["medias"] = postMedias(pid, i, count);
            k["_uid"] = person(pid + i * 5);
            if (i == 3 && pid % 2 == 0)
                k["_quote"] = quote("comment", person(pid + 1),
                                    comments()[size_t(pid + 2) % comments().size()]);
            k["_replies"] = Json::array();
            const int replies = i % 3 == 0 ? int(pid % 6) : 0;
            for (int r = 0; r < replies; ++r) {
                Json s = Json::object();
                s["id"] = ++id;
                s["post_id"] = pid;
                s["comment"] =
                    DemoTables::replies()[size_t(r + i + 3) % DemoTables::replies().size()];
                s["created_at"] = DemoContent::timeText(long(count - i) * 2900 + 100 - r * 10);
                s["is_top"] = 0;
                s["like_num"] = pick(0, 30);
                s["medias"] = Json::array();
                s["_uid"] = person(pid + r + 2);
                // As with article replies, an odd reply addresses the author of the one before it.
                s["_to"] = r % 2 == 1 ? person(pid + r + 1) : 0;
                k["_replies"].push_back(std::move(s));
            }
            c.postComments.push_back(std::move(k));
        }
        p["comment_num"] = count;
    }
}

} // namespace

void DemoContent::buildCommunity() {
    Community built(*this);
    built.topicsAndPosts();
    built.ownPosts();
    built.banner();
}

void DemoContent::buildComments() {
    Comments built(*this);
    built.ofContents();
    built.ofPosts();
    // New comments start above every id given out here, whichever kind they belong to.
    nextCommentId = built.lastId() + 1;
}
