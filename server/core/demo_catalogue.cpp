/*
 * Fills a DemoContent with generated data in six steps, where later steps read what earlier ones
 * stored. Categories and tags come first, because every item looks up its category by id and its
 * tags by position. Articles, series and timelines then pass through one shared add step, which
 * appends the item and records its position under its cid; series and timelines also store their
 * details in a map under the same cid. The showcase items bypass that step, use fixed counts and
 * go into a list of their own. The users and the base address of the files must be set beforehand,
 * since nicknames and image addresses are copied into the items as they are built.
 */
#include "core/demo_content.h"

#include "core/demo_tables.h"
#include "core/reading_routes.h"
#include "core/series_routes.h"
#include "core/user_table.h"

#include <map>
#include <random>

using namespace DemoTables;

namespace {

// Builds the catalogue into the content: categories and tags, the articles of every category,
// the video series, the event timelines, and the home tab's banner, search words and adverts.
// One random sequence runs through the articles, series and timelines in that order, so every
// item keeps its counts from run to run.
class Catalogue {
public:
    explicit Catalogue(DemoContent& content) : c(content) {}

    void categories();
    void articles();
    void series();
    void timelines();
    void homeAdverts();
    void showcase();

private:
    // The callers of add fill this by position, so swapping two fields of the same type, such as
    // cid and mid, would still compile and mix up their values.
    struct Item {
        long long cid;
        long long mid;
        std::string type;
        std::string title;
        long long author;
        long long ago;
        Json tags;
        std::string body;
        bool hot;
        std::string redirect;
    };

    // Both ends are included: pick(3, 4800) can return 3 and 4800. hi must not be below lo, as hi
    // == lo - 1 would divide by zero. The standard fixes the output of mt19937 but not that of its
    // distributions, so the plain remainder gives the same counts with every library.
    int pick(int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; }
    std::string img(const std::string& path) const { return c.files + "/img/" + path; }
    Json tagsFor(long long mid, int n) const;
    Json categoryRef(long long mid) const;
    std::string articleBody(const Category& cat, size_t i, long long cid) const;
    void add(Item item);

    DemoContent& c;
    // A different seed, or one more draw anywhere, changes the counts of all items built after it.
    std::mt19937 rng{20251216};
};

void Catalogue::categories() {
    // The tab shown first is not the first tab; the first lists nothing yet.
    c.categories.push_back({{"mid", 7}, {"name", "关注"}, {"type", "category"}, {"show_first", 0}});
    c.categories.push_back({{"mid", 1}, {"name", "推荐"}, {"type", "category"}, {"show_first", 1}});
    for (const Category& cat : catalogue())
        c.categories.push_back(
            {{"mid", cat.mid}, {"name", cat.name}, {"type", cat.type}, {"show_first", 0}});
    // The tag at position i gets mid 101 + i, so c.tags[19] is the tag with mid 120. Other steps
    // pick tags by position, so inserting a name in the middle shifts their choice.
    for (size_t i = 0; i < tagNames().size(); ++i)
        c.tags.push_back({{"mid", 101 + long(i)}, {"name", tagNames()[i]}});
}

// Picks two tags from the category's pool, three places apart and wrapping around. For mid 2 and n
// = 4 the places are 4 and 7 % 5 = 2, giving the tags with mids 105 and 103. The pools hold 4 to 6
// entries, so the two always differ; a pool of 3 would yield the same tag twice. A mid without a
// pool makes at() throw, and the highest position used is 21, so at least 22 tag names are needed.
Json Catalogue::tagsFor(long long mid, int n) const {
    static const std::map<long long, std::vector<int>> byCat = {{2, {0, 1, 2, 3, 4}},
                                                                {3, {5, 6, 7, 8}},
                                                                {4, {9, 10, 11, 12, 13, 14}},
                                                                {5, {15, 16, 17, 18, 19}},
                                                                {6, {21, 0, 19, 20}}};
    Json out = Json::array();
    const auto& pool = byCat.at(mid);
    for (int k = 0; k < 2; ++k)
        out.push_back(c.tags[size_t(pool[size_t(n + k * 3) % pool.size()])]);
    return out;
}

// The result is an array with one entry, or an empty array when the mid is not among the
// categories stored so far.
Json Catalogue::categoryRef(long long mid) const {
    for (const auto& cat : c.categories)
        if (cat["mid"] == mid)
            return Json::array({{{"mid", mid}, {"name", cat["name"]}}});
    return Json::array();
}

void Catalogue::add(Item item) {
    // An author missing from the user table is tolerated: the item keeps the uid and gets an empty
    // screenName.
    const auto who = c.users.byUid(item.author);
    Json j = Json::object();
    j["cid"] = item.cid;
    j["title"] = item.title;
    j["type"] = item.type;
    j["category"] = categoryRef(item.mid);
    j["tags"] = std::move(item.tags);
    j["fields"] = Json::array(
        {{{"name", "banner"}, {"str_value", img("cover/" + std::to_string(item.cid) + ".jpg")}},
         {{"name", "hotSearch"}, {"str_value", item.hot ? "1" : "0"}},
         {{"name", "redirect"}, {"str_value", item.redirect}}});
    j["author"] = {{"uid", item.author},
                   {"screenName", who ? who->value("nickname", std::string()) : ""}};
    j["created"] = DemoContent::timeText(item.ago);
    j["view"] = pick(120, 160000);
    j["commentsNum"] = 0;
    j["like_num"] = pick(3, 4800);
    j["favorite_num"] = pick(1, 900);
    j["_mid"] = item.mid;
    j["_ago"] = item.ago;
    j["_body"] = item.body;
    // The size before the append is the position the item is about to take, so this has to stay
    // ahead of push_back. Sorting or erasing contents later would leave these positions pointing
    // at other items.
    c.contentAt[item.cid] = c.contents.size();
    c.contents.push_back(std::move(j));
}

// Uses the category's first three paragraphs once each, in an order rotated by i, so a category
// needs at least three. The extras depend on i alone and draw no random numbers.
std::string Catalogue::articleBody(const Category& cat, size_t i, long long cid) const {
    const std::string id = std::to_string(cid);
    std::string body = "<h3>" + std::string(cat.titles[i]) + "</h3><p>" +
                       std::string(cat.paragraphs[i % 3]) + "</p>";
    body += "<p><img src=\"" + img("body/" + id + ".jpg") + "\"></p>";
    body += "<p>" + std::string(cat.paragraphs[(i + 1) % 3]) + "</p>";
    if (i % 3 == 0)
        body += "<p><img src=\"" + img("body/" + id + "_2.jpg") + "\"></p>";
    // Every fourth article carries a video, alternating between the two sources: i = 1 gets the
    // HLS playlist, i = 5 the mp4 and i = 9 the playlist again.
    if (i % 4 == 1)
        body += "<video pic=\"" + img("body/" + id + "_v.jpg") + "\" src=\"" + c.files +
                (i % 8 == 1 ? "/video/hls/index.m3u8" : "/video/demo.mp4") + "\"></video>";
    // Called with the same arguments as for the article's own tags, so the link leads to the first
    // of them. The router attribute is in single quotes because its JSON value contains double
    // ones; the tag name goes in unescaped and must not contain quotes.
    if (i % 5 == 2) {
        const Json t = tagsFor(cat.mid, int(i))[0];
        body += "<p><span class=\"tag\" router='{\"url_str\":\"homelabelpage??id=" +
                std::to_string(t["mid"].get<long long>()) +
                "&title=" + t["name"].get<std::string>() +
                "\",\"redirect_type\":1,\"report_id\":0,\"report_type\":0}'>#" +
                t["name"].get<std::string>() + "</span></p>";
    }
    body += "<p>" + std::string(cat.paragraphs[(i + 2) % 3]) +
            " 更多内容见<a href=\"https://www.orvane.net\">官网</a>。</p>";
    return body;
}

void Catalogue::articles() {
    long long n = 0;
    for (const Category& cat : catalogue()) {
        // n runs on across categories while i restarts, which makes the cids consecutive from
        // 10001. The timelines name articles by these numbers, so adding or removing a title
        // shifts the cids of all later articles and changes what the timelines show.
        for (size_t i = 0; i < cat.titles.size(); ++i, ++n) {
            const long long cid = 10001 + n;
            const std::string redirect =
                (cat.mid == 4 && i == 5) || (cat.mid == 3 && i == 10)
                    ? "https://www.orvane.net/topics/" + std::to_string(cid)
                    : "";
            // Each article is 14 * 3600 = 50400 further back than the one before, and the random
            // part spans only 8400, so a higher cid is always older. The draw in this list happens
            // before the three inside add.
            add({cid, cat.mid, "post", cat.titles[i], cat.author,
                 long(n) * 14 * 3600 + pick(600, 9000), tagsFor(cat.mid, int(i)),
                 articleBody(cat, i, cid), i % 6 == 0, redirect});
        }
    }
}

void Catalogue::series() {
    const struct {
        const char* title;
        const char* subtitle;
        const char* desc;
        int coins;
        int episodes;
    } rows[] = {
        {"短剧《归途》", "归途：一个人的返乡路",
         "离家十年的程序员在春节前决定开车回乡，一路上的相遇改变了他。", 60, 12},
        {"短剧《城南旧事》", "城南旧事·新编", "老城区一条胡同里的三代人，在拆迁前的最后一个夏天。",
         90, 10},
        {"短剧《深夜食堂·上海篇》", "深夜食堂·上海篇",
         "凌晨十二点开门的小店，每一道菜背后都有一个故事。", 45, 8},
    };
    // The content entry and its details share a cid, while episodes are numbered from the separate
    // sid: series 301 has episodes 30101 to 30112. More than 100 episodes would run into the next
    // series' ids.
    for (int s = 0; s < 3; ++s) {
        const long long cid = 20001 + s;
        const long long sid = 301 + s;
        add({cid, 2, "skits", rows[s].title, 1007, long(s) * 2 * kDay + 4000,
             Json::array({c.tags[2], c.tags[1]}), "", s == 0, ""});
        Json list = Json::array();
        for (int e = 0; e < rows[s].episodes; ++e) {
            // The first two episodes cost nothing and carry is_pay 1. The others carry 0 and cycle
            // through the prices: e = 2 costs 12, e = 3 costs 8 and e = 4 costs 10.
            const bool free = e < 2;
            // The last episode is marked as is_pre, and update_text below counts up to the one
            // before it: 12 episodes are announced as updated to 11.
            const bool pre = e == rows[s].episodes - 1;
            list.push_back({{"id", sid * 100 + e + 1},
                            {"title", "第" + std::to_string(e + 1) + "集"},
                            {"thumb", img("episode/" + std::to_string(sid) + "_" +
                                          std::to_string(e % 4) + ".jpg")},
                            {"play_url", ""},
                            {"is_pay", free ? 1 : 0},
                            {"is_pre", pre ? 1 : 0},
                            {"coins", free ? 0 : 8 + (e % 3) * 2},
                            {"_hls", e % 2 == 1}});
        }
        c.skits[cid] = {{"id", sid},
                        {"title", rows[s].subtitle},
                        {"desc", rows[s].desc},
                        {"update_text", "每周五更新两集，已更新至第" +
                                            std::to_string(rows[s].episodes - 1) + "集"},
                        {"is_open", 1},
                        {"is_pay", 0},
                        {"coins", rows[s].coins},
                        {"fee_text", "全集解锁 " + std::to_string(rows[s].coins) + " 金币"},
                        {"list", list}};
    }
}

void Catalogue::timelines() {
    // Two event timelines over existing articles.
    const struct {
        const char* title;
        const char* desc;
        long long mid;
        // These must be cids that the articles step has produced; they are copied in this order
        // without a check.
        std::vector<long long> cids;
    } rows[] = {
        {"2025 冬季城市生活全记录",
         "从入冬到新年，我们记录了城市里的这些变化：早餐、晨跑、旅行和家。",
         1,
         {10031, 10029, 10025, 10047, 10039, 10027}},
        {"冬季数码新品发布季",
         "一个月里十几场发布会，我们挑出了最值得关注的六款产品。",
         3,
         {10013, 10015, 10017, 10021, 10019, 10023}},
    };
    for (int t = 0; t < 2; ++t) {
        const long long cid = 30001 + t;
        // The row's mid only selects the category: 1 is filed under category 4, anything else
        // under 3.
        add({cid, rows[t].mid == 1 ? 4 : 3, "big_went", rows[t].title, 1010, long(t) * kDay + 7200,
             Json::array({c.tags[19]}), "", true, ""});
        Json cids = Json::array();
        for (long long id : rows[t].cids)
            cids.push_back(id);
        c.events[cid] = {{"title", rows[t].title}, {"desc", rows[t].desc}, {"cids", cids}};
    }
}

void Catalogue::homeAdverts() {
    const auto advert = &DemoContent::advert;
    c.homeBanner.push_back(
        advert(401, "短剧《归途》上线", img("banner/guitu.jpg"), "homeseriespage??id=20001", 1));
    c.homeBanner.push_back(
        advert(402, "冬季城市生活", img("banner/winter.jpg"), "homeplotpage??id=30001", 1));
    c.homeBanner.push_back(
        advert(403, "会员限时八折", img("banner/vip.jpg"), "minevipcenterpage", 1));
    // The address is percent-encoded because it is itself a parameter of the page's route.
    c.homeBanner.push_back(advert(404, "官网活动", img("banner/site.jpg"),
                                  "web??url=https%3A%2F%2Fwww.orvane.net%2Fnews", 1));
    c.homeBanner.push_back(
        advert(405, "加入官方频道", img("banner/group.jpg"), "https://t.me/orvane_official", 0));

    for (const char* w : {"纪录片", "短剧", "旅行攻略", "手冲咖啡", "NAS", "夜景", "哈尔滨",
                          "机械键盘", "收纳", "猫"})
        c.searchWords.push_back(w);

    c.adverts["qun_ad"] =
        advert(501, "加入官方群", img("ads/qun.jpg"), "https://t.me/orvane_official", 0);
    // Set after the call, so it replaces any type the helper may have put into the advert.
    c.adverts["qun_ad"]["type"] = 1;
    c.adverts["redbag_ad"] = advert(502, "订阅更新邮件", img("ads/mail.jpg"), "", 0);
    c.adverts["redbag_ad"]["type"] = 3;
    // The detail pages' notices, one of each kind: a page of the program ("router") and an
    // address for the browser, written with the blanks a server leaves around it.
    c.adverts["notice"] = {{"id", 601},
                           {"url", ""},
                           {"img_url", img("ads/notice.jpg")},
                           {"title", "短剧限免"},
                           {"content", "本周短剧前两集免费看"},
                           {"router", "homeseriespage"},
                           {"visible_type", 1},
                           {"type", "router"},
                           {"height", 420},
                           {"width", 320},
                           {"url_str", "homeseriespage??id=20001"},
                           {"report_id", 601},
                           {"report_type", 1}};
    c.adverts["notice_url"] = {{"id", 602},
                               {"url", ""},
                               {"img_url", img("ads/notice_url.jpg")},
                               {"title", "冬季活动"},
                               {"content", "官网冬季活动正在进行"},
                               {"router", ""},
                               {"visible_type", 1},
                               {"type", "url"},
                               {"height", 420},
                               {"width", 320},
                               {"url_str", "  https://www.orvane.net/news/winter  "},
                               {"report_id", 602},
                               {"report_type", 1}};
}

void Catalogue::showcase() {
    // This tag is kept apart from c.tags, so the positions used by tagsFor do not move. Its name
    // contains a slash and a percent sign, which must be encoded wherever it goes into a route.
    c.showcaseTag = {{"mid", DemoContent::kShowcaseTag}, {"name", "精选/100%好评"}};
    const struct {
        long long cid;
        const char* type;
        const char* title;
        long long author;
        long long view;
        long long comments;
    } rows[] = {
        {ReadingRoutes::kArticle, "post", "城市漫步：一条老街的清晨 & 河岸", 1001, 12345, 120},
        {ReadingRoutes::kLongArticle, "post", "长文：河岸三百节", 1001, 5210, 0},
        {SeriesRoutes::kSeries, "skits", "短剧《回声》", 1007, 48210, 0},
        {SeriesRoutes::kSeriesBought, "skits", "短剧《回声》已购", 1007, 48210, 0},
        {SeriesRoutes::kSeriesEmpty, "skits", "短剧《回声》筹备中", 1007, 3020, 0},
        {SeriesRoutes::kSeriesNoList, "skits", "短剧《回声》无剧集", 1007, 1570, 0},
        {SeriesRoutes::kPlot, "big_went", "河岸改造：一年的时间线", 1010, 8800, 0},
        {SeriesRoutes::kPlotEmpty, "big_went", "河岸改造：尚无进展", 1010, 960, 0},
        {SeriesRoutes::kPlotBare, "big_went", "河岸改造：空白专题", 1010, 120, 0},
    };
    long long ago = 3 * 3600;
    for (const auto& r : rows) {
        const auto who = c.users.byUid(r.author);
        // Written straight into the showcase list, so these items draw no random numbers and get
        // no entry in contentAt. All are filed under category 4, whatever their type.
        c.showcase.push_back(
            {{"cid", r.cid},
             {"title", r.title},
             {"type", r.type},
             {"category", categoryRef(4)},
             {"tags", Json::array({c.showcaseTag})},
             {"fields",
              Json::array({{{"name", "banner"},
                            {"str_value", img("cover/" + std::to_string(r.cid) + ".jpg")}},
                           {{"name", "hotSearch"}, {"str_value", "0"}},
                           {{"name", "redirect"}, {"str_value", ""}}})},
             {"author",
              {{"uid", r.author},
               {"screenName", who ? who->value("nickname", std::string()) : ""}}},
             {"created", DemoContent::timeText(ago)},
             {"view", r.view},
             {"commentsNum", r.comments},
             {"like_num", 36},
             {"favorite_num", 12}});
        ago += 5 * 3600;
    }
    // The id has to equal kShowcaseTag and the title has to decode to the tag's name: %2F stands
    // for its slash and %25 for its percent sign.
    c.homeBanner.push_back(DemoContent::advert(406, "样例合集", img("banner/showcase.jpg"),
                                               "homelabelpage??id=199&title=%E7%B2%BE%E9%80%89%2F"
                                               "100%25%E5%A5%BD%E8%AF%84",
                                               1));
}

} // namespace

// Meant for one run on empty content: the steps append, so a second run would duplicate the lists
// and leave contentAt pointing at the later copies.
void DemoContent::buildCatalogue() {
    Catalogue built(*this);
    built.categories();
    built.articles();
    built.series();
    built.timelines();
    built.homeAdverts();
    built.showcase();
}
