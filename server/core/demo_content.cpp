/*
 * Builds the demo content once, then finds records in it and shapes them for a given reader.
 * Lookups return pointers into the stored records, so changes through them stay, whereas the view
 * methods work on copies: they drop the internal keys, add the reader's flags from the sets of uid
 * pairs, and withhold paid videos. Comment views call themselves for replies and take their
 * authors from member(). Nothing here locks `mutex`, so the caller must hold it for as long as it
 * uses a returned pointer.
 */
#include "core/demo_content.h"

#include "core/user_table.h"

#include <openssl/evp.h>

#include <ctime>

namespace {

// Writes the high half of each byte first and keeps leading zeros, so 0x0f becomes "0f" and the
// length is always twice `n`.
std::string hex(const unsigned char* bytes, unsigned n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Copies the record without its underscore keys. Only the top level is checked, but a dropped key
// takes everything beneath it along, such as the whole of `_replies`.
Json withoutInternal(const Json& value) {
    Json out = Json::object();
    for (const auto& [k, v] : value.items())
        if (k.empty() || k[0] != '_')
            out[k] = v;
    return out;
}

} // namespace

DemoContent::DemoContent(std::string filesUrl, UserTable& userTable)
    : files(std::move(filesUrl)), users(userTable) {
    // The order matters: the community looks up its authors among the users, and the comments walk
    // the articles and posts and write their counts into them.
    buildUsers();
    buildCatalogue();
    buildCommunity();
    buildComments();
    buildShop();
    buildRecords();
}

Json DemoContent::advert(long long id, const std::string& title, const std::string& imgUrl,
                         const std::string& urlStr, int redirectType) {
    Json a = Json::object();
    a["id"] = id;
    a["title"] = title;
    a["img_url"] = imgUrl;
    a["url_str"] = urlStr;
    a["redirect_type"] = redirectType;
    a["report_id"] = id;
    a["report_type"] = 1;
    return a;
}

std::string DemoContent::timeText(long long secondsAgo) {
    // The text is in the server's local time zone. The fields run from year to second at fixed
    // width, which lets dateText() cut the date off as the first ten characters.
    const std::time_t t = std::time(nullptr) - secondsAgo;
    std::tm tm{};
    localtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
    return out;
}

std::string DemoContent::dateText(long long secondsAgo) {
    return timeText(secondsAgo).substr(0, 10);
}

std::string DemoContent::passwordHash(const std::string& password) {
    // The prefix is part of what is hashed, so changing it makes hashes already held in
    // `passwords` stop matching.
    const std::string text = "orvane:" + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // `n` receives the digest length, 32 bytes for SHA-256, which gives 64 characters of text.
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
    return hex(digest, n);
}

Json DemoContent::page(const std::vector<Json>& items, long long page, long long limit) {
    Json out = Json::array();
    // Rejected before the casts below, where a negative value would turn into a huge unsigned one.
    if (page < 1 || limit < 1)
        return out;
    // Page 3 with a limit of 10 starts at index 20 and ends at 29, or earlier when the items run
    // out.
    const unsigned long long from = (unsigned long long)(page - 1) * (unsigned long long)limit;
    for (unsigned long long i = from; i < items.size() && i < from + (unsigned long long)limit; ++i)
        out.push_back(items[i]);
    return out;
}

// Writes only the record and leaves the user's balance alone; the caller has to change that
// itself.
void DemoContent::addSpending(long long uid, int type, long long coins, const std::string& source,
                              const std::string& desc) {
    auto& list = spending[uid];
    // Inserted at the front, so the list stays newest first.
    list.insert(list.begin(), Json{{"id", newId()},
                                   {"source_str", source},
                                   {"type", type},
                                   {"coin", coins},
                                   {"desc", desc},
                                   {"created_at", timeText(0)}});
}

Json DemoContent::everything() const {
    // Json::array keeps the braces from being read as an object. These nine values go in whole,
    // one element each, while the lists below are added item by item.
    Json all = Json::array({categories, homeBanner, communityBanner, appBanner, adverts,
                            bloggerInfo, vipProducts, coinProducts, contactGroups});
    // The records are copied with their internal keys, so pictures named only in `_body` or
    // `_replies` are included. The result is therefore not meant for a reader. A new member that
    // names pictures must be added to this method by hand.
    for (const auto* list :
         {&contents, &posts, &topics, &apps, &contentComments, &postComments, &showcase})
        for (const auto& v : *list)
            all.push_back(v);
    for (const auto& [cid, s] : skits)
        all.push_back(s);
    for (const auto* map : {&contributions, &chats, &repliesToMe})
        for (const auto& [uid, rows] : *map)
            for (const auto& r : rows)
                all.push_back(r);
    for (const auto& u : users.all())
        all.push_back(u);
    all.push_back(users.guest());
    return all;
}

const Json* DemoContent::content(long long cid) const {
    // `contentAt` holds positions in `contents`, so inserting, removing or reordering items there
    // requires updating it. find() is used because operator[] would add an unknown cid with
    // position 0, and is not available on a const map.
    const auto it = contentAt.find(cid);
    return it == contentAt.end() ? nullptr : &contents[it->second];
}

Json* DemoContent::contentMut(long long cid) {
    const auto it = contentAt.find(cid);
    return it == contentAt.end() ? nullptr : &contents[it->second];
}

// Returns null for an unknown id. The pointer goes stale when `posts` grows, so it should not be
// kept across a push_back.
Json* DemoContent::post(long long id) {
    for (auto& p : posts)
        if (p["id"] == id)
            return &p;
    return nullptr;
}

Json* DemoContent::topic(long long id) {
    for (auto& t : topics)
        if (t["id"] == id)
            return &t;
    return nullptr;
}

// Searches the episodes of every series. `cid` may be null, and it is written only on a match, so
// after a miss it still holds the caller's value.
Json* DemoContent::episode(long long id, long long* cid) {
    for (auto& [c, s] : skits)
        for (auto& e : s["list"])
            if (e["id"] == id) {
                if (cid)
                    *cid = c;
                return &e;
            }
    return nullptr;
}

// Finds a comment or a reply by the same id. `parent` is set only when the match is a reply, so a
// caller that starts it at null can tell the two apart afterwards.
Json* DemoContent::contentComment(long long coid, Json** parent) {
    for (auto& c : contentComments) {
        if (c["coid"] == coid)
            return &c;
        for (auto& r : c["_replies"])
            if (r["coid"] == coid) {
                if (parent)
                    *parent = &c;
                return &r;
            }
    }
    return nullptr;
}

// Works like contentComment(), but post comments are keyed by "id".
Json* DemoContent::postComment(long long id, Json** parent) {
    for (auto& c : postComments) {
        if (c["id"] == id)
            return &c;
        for (auto& r : c["_replies"])
            if (r["id"] == id) {
                if (parent)
                    *parent = &c;
                return &r;
            }
    }
    return nullptr;
}

Json DemoContent::contentCard(const Json& item) const {
    return withoutInternal(item);
}

Json DemoContent::contentDetail(const Json& item, long long uid) const {
    Json cur = withoutInternal(item);
    const long long cid = item["cid"].get<long long>();
    cur["content"] = item.value("_body", std::string());
    cur["is_like"] = contentLikes.count({uid, cid}) ? 1 : 0;
    cur["is_favorite"] = contentFavorites.count({uid, cid}) ? 1 : 0;
    return cur;
}

// An unknown uid still gives every key, with empty or zero values. Callers index the result
// directly, for example with m["nickname"] on a const value, where a missing key would be
// undefined behaviour.
Json DemoContent::member(long long uid) const {
    const auto u = users.byUid(uid);
    Json m = Json::object();
    m["uid"] = uid;
    m["aff"] = u ? u->value("aff", 0LL) : 0;
    m["nickname"] = u ? u->value("nickname", std::string()) : "";
    m["thumb"] = u ? u->value("thumb", std::string()) : "";
    m["thumb_bg"] = u ? u->value("thumb_bg", std::string()) : "";
    m["auth_status"] = u ? u->value("auth_status", 0) : 0;
    m["vip_bg"] = u ? u->value("vip_bg", std::string()) : "";
    m["is_official"] = uid == 1010 ? 1 : 0;
    return m;
}

Json DemoContent::publicUser(long long uid, long long viewer) const {
    // Only listed keys leave the server, so a field added to the user record stays private until
    // it is named here.
    static const char* keys[] = {"uid",
                                 "nickname",
                                 "thumb",
                                 "thumb_bg",
                                 "vip_bg",
                                 "vip_level",
                                 "vip_str",
                                 "gender",
                                 "aff",
                                 "auth_status",
                                 "tags",
                                 "post_club_id",
                                 "post_club_month",
                                 "post_club_quarter",
                                 "post_club_year",
                                 "post_club_number_num",
                                 "post_num",
                                 "post_count",
                                 "follow_count",
                                 "fans_count",
                                 "followed_count",
                                 "fabulous_count",
                                 "work_score",
                                 "created_at"};
    const auto u = users.byUid(uid);
    Json out = Json::object();
    // An unknown user gives an empty object without even the flags, which is why postView() reads
    // the club fields with a default of 0.
    if (!u)
        return out;
    for (const char* k : keys)
        if (u->contains(k))
            out[k] = (*u)[k];
    // The viewer comes first in each pair: `is_follow` says that the viewer follows this user, not
    // the reverse.
    out["is_follow"] = follows.count({viewer, uid}) ? 1 : 0;
    out["is_fans"] = clubMembers.count({viewer, uid}) ? 1 : 0;
    out["is_score"] = scores.count({viewer, uid}) ? 1 : 0;
    return out;
}

Json DemoContent::postView(const Json& p, long long uid, bool withBody) const {
    Json out = withoutInternal(p);
    const long long author = p["_author"].get<long long>();
    const long long id = p["id"].get<long long>();
    const Json user = publicUser(author, uid);
    // Authors count as fans of themselves, so they see their own paid posts unlocked. The
    // `is_fans` value sent below covers real club membership only and stays 0 for them.
    const bool fan = clubMembers.count({uid, author}) > 0 || uid == author;
    out["user"] = user;
    out["is_fans"] = clubMembers.count({uid, author}) ? 1 : 0;
    out["clubs"] = {{"post_club_month", user.value("post_club_month", 0)},
                    {"post_club_quarter", user.value("post_club_quarter", 0)},
                    {"post_club_year", user.value("post_club_year", 0)}};
    out["is_like"] = postLikes.count({uid, id}) ? 1 : 0;
    out["is_favorite"] = postFavorites.count({uid, id}) ? 1 : 0;
    const bool locked = p["is_subscribe"] == 1 && !fan;
    // Only videos (type 2) lose their address; pictures stay visible. `out` is a copy, so the
    // stored post keeps its addresses for club members.
    if (locked)
        for (auto& m : out["medias"])
            if (m["type"] == 2)
                m["media_url"] = "";
    if (withBody) {
        std::string body = p.value("_body", std::string());
        if (locked) {
            // Members-only videos lose their address; the page offers the club instead.
            for (size_t at = body.find("<video"); at != std::string::npos;
                 at = body.find("<video", at + 6)) {
                const size_t close = body.find('>', at);
                const size_t src = body.find(" src=\"", at);
                // A tag that never closes ends the search, as its extent is unknown.
                if (close == std::string::npos)
                    break;
                const size_t end = src == std::string::npos ? src : body.find('"', src + 6);
                // Both ends must lie before the closing bracket, otherwise the src found belongs
                // to a later tag, such as a picture. The 6 is the length of ` src="`, so
                // src="a.mp4" becomes src="" with the attribute kept.
                if (src < close && end < close)
                    body.erase(src + 6, end - (src + 6));
            }
            body = "<p>以下内容为会员圈专享，加入会员圈后可查看全部图片和视频。</p>" + body;
            // A paid post without a video, like the one from ownPosts(), gets an empty one so that
            // the page still has a place to offer the club.
            if (body.find("<video") == std::string::npos)
                body += "<video pic=\"" + img("post/video_0.jpg") + "\" src=\"\"></video>";
        }
        out["content"] = body;
    }
    return out;
}

// `withReplies` must be false for a reply: the replies built with the content have no `_replies`
// key, and reading a missing key of a const value is undefined behaviour.
Json DemoContent::contentCommentView(const Json& c, long long uid, bool withReplies) const {
    Json out = withoutInternal(c);
    const long long author = c["_uid"].get<long long>();
    const Json m = member(author);
    const Json* item = content(c["cid"].get<long long>());
    out["author"] = m["nickname"];
    out["member"] = m;
    // If the item no longer exists, nobody is marked as its author.
    out["is_landlord"] = item && (*item)["author"]["uid"].get<long long>() == author ? 1 : 0;
    out["reply"] = c.value("_quote", Json());
    out["is_like"] = contentCommentLikes.count({uid, c["coid"].get<long long>()}) ? 1 : 0;
    // Only replies carry `_to`. Zero there gives a null `reply_member`, meaning that the reply
    // answers the comment itself.
    if (c.contains("_to")) {
        const long long to = c["_to"].get<long long>();
        out["reply_member"] =
            to ? Json{{"nickname", member(to)["nickname"]}, {"aff", member(to)["aff"]}} : Json();
    }
    if (withReplies) {
        Json items = Json::array();
        // Shows the first four replies, while `reply_ct` gives the full number: with five replies,
        // `items` has 4 and `reply_ct` is 5.
        for (const auto& r : c["_replies"])
            if (items.size() < 4)
                items.push_back(contentCommentView(r, uid, false));
        out["items"] = items;
        out["reply_ct"] = c["_replies"].size();
    } else {
        out["items"] = Json::array();
        out["reply_ct"] = 0;
    }
    return out;
}

Json DemoContent::postCommentView(const Json& c, long long uid, bool withReplies) const {
    Json out = withoutInternal(c);
    const long long author = c["_uid"].get<long long>();
    // Stays 0 when the post is not found, which matches no demo user, so `is_landlord` is then 0.
    long long postAuthor = 0;
    for (const auto& p : posts)
        if (p["id"] == c["post_id"])
            postAuthor = p["_author"].get<long long>();
    out["member"] = member(author);
    out["is_landlord"] = postAuthor == author ? 1 : 0;
    out["reply"] = c.value("_quote", Json());
    out["is_like"] = postCommentLikes.count({uid, c["id"].get<long long>()}) ? 1 : 0;
    if (c.contains("_to")) {
        const long long to = c["_to"].get<long long>();
        out["reply_member"] =
            to ? Json{{"nickname", member(to)["nickname"]}, {"aff", member(to)["aff"]}} : Json();
    }
    // The same limit of four as for content comments, but here the replies go under "comments"
    // instead of "items".
    if (withReplies) {
        Json items = Json::array();
        for (const auto& r : c["_replies"])
            if (items.size() < 4)
                items.push_back(postCommentView(r, uid, false));
        out["comments"] = items;
        out["reply_ct"] = c["_replies"].size();
    } else {
        out["comments"] = Json::array();
        out["reply_ct"] = 0;
    }
    return out;
}
