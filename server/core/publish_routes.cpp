/*
 * Lays fixed answers over the handlers of a few publishing routes. wrap() remembers the handler a
 * path had and puts a fixture in front; a fixture that returns nullopt passes the request on to
 * it, so install() has to run after the handlers it covers are added. The fixtures run with the
 * demo content locked and share one State, which their closures own. The registry holds just a
 * weak reference to it, through which setR2Info() switches the upload variant while the server
 * runs.
 */
#include "core/publish_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/standin_server.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using Reply = RouteTable::Reply;
using Fixture = std::function<std::optional<Reply>(DemoContent&, const DemoCall&)>;

// `r2` is atomic because setR2Info() writes it without the content's lock; `topics` is read and
// filled by fixtures that hold that lock.
struct State {
    std::atomic<PublishRoutes::R2Info> r2{PublishRoutes::R2Info::Full};
    std::vector<Json> topics;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Weak pointers, so an entry does not keep the state of a server alive: once its routes are gone,
// lock() gives null and setR2Info() does nothing.
std::map<const StandinServer*, std::weak_ptr<State>>& registry() {
    static std::map<const StandinServer*, std::weak_ptr<State>> r;
    return r;
}

// Answers `path` from `fixture` when it has an answer, else as the route did before.
void wrap(StandinServer& server, const std::string& path, Fixture fixture) {
    // Has to come before add(), which overwrites the entry; a lookup made inside the new handler
    // would find that handler itself and recurse.
    const auto before = server.routes().find(path);
    RouteTable::Handler fallback = before ? *before : RouteTable::Handler();
    server.routes().add(path, [&server, fixture, fallback](const RouteTable::Request& r) {
        if (DemoContent* content = server.content()) {
            // Held for the fixture alone: the block ends before the fallback runs, so the fallback
            // can take the same lock.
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

const char* kPlaces[] = {"图书馆", "食堂", "宿舍", "社团", "考研", "实习", "毕业季", "操场"};
const char* kKinds[] = {"日常", "求助", "分享", "吐槽"};

// Runs on the first request that needs the topics, because they borrow the pictures of the demo
// content. While that has no topics the list stays empty and the next call tries again.
void ensureTopics(State& s, const DemoContent& c) {
    if (!s.topics.empty() || c.topics.empty())
        return;
    for (int i = 0; i < PublishRoutes::kTopics; ++i) {
        const long long id = PublishRoutes::kFirstTopic + i;
        Json t = Json::object();
        t["id"] = id;
        // Eight places times four kinds give the 32 names: i = 5 takes place 1 and kind 1, "食堂求助".
        // A larger kTopics needs more places, or i / 4 runs past the array.
        t["name"] = std::string(kPlaces[i / 4]) + kKinds[i % 4];
        t["intro"] = "校园生活里的" + std::string(kPlaces[i / 4]) + "话题";
        // The remainder reuses pictures when the demo content has fewer topics than are built
        // here.
        t["thumb"] = c.topics[size_t(i) % c.topics.size()]["thumb"];
        t["post_num"] = 3 * i + 1;
        // Leaves the key out altogether, instead of sending 0, for i = 31 (501 + 31 = 532).
        if (id != PublishRoutes::kTopicWithoutViews)
            t["view_num"] = 1200 * (i + 1) + 37 * i;
        t["cate_id"] = PublishRoutes::kCate;
        s.topics.push_back(std::move(t));
    }
}

// The quotes are entities so that the JSON text fits inside a double-quoted attribute. `urlStr`
// goes in unchanged, so callers write "&" as "&amp;" themselves.
std::string router(const std::string& urlStr, int reportId) {
    return "{&quot;url_str&quot;:&quot;" + urlStr +
           "&quot;,&quot;redirect_type&quot;:1,&quot;report_id&quot;:" + std::to_string(reportId) +
           ",&quot;report_type&quot;:2}";
}

std::string previewRules(const DemoContent& c) {
    const std::string img = c.files + "/img/";
    std::string b;
    b += "<h2>预览规则</h2>";
    b += "<p>a<br>b</br>c</p>";
    b += "<p>upper<BR>case</p>";
    b += "<p>请看<a href=\"https://www.orvane.net/guide\">发帖指南</a>。</p>";
    b += "<p><img src=\"" + img + "body/10001.jpg\"></p>";
    b += "<p><img class=\"ad\" src=\"" + img + "cover/10001.jpg\" router=\"" +
         router("homelabelpage??id=5&amp;title=ad", 91) + "\"></p>";
    b += "<video src=\"" + c.files + "/video/demo.mp4\"></video>";
    b += "<video pic=\"" + img + "body/10002_v.jpg\" src=\"" + c.files +
         "/video/demo.mp4\"></video>";
    b += "<p><span>普通文字</span> <span class=\"tag\" router=\"" +
         router("homelabelpage??id=3&amp;title=x", 92) +
         "\"></span> <span class=\"tag\" router=\"" +
         router("homelabelpage??id=4&amp;title=y", 93) + "\">#城市漫步</span></p>";
    return b;
}

} // namespace

void PublishRoutes::setR2Info(StandinServer& server, R2Info info) {
    std::lock_guard lock(registryMutex());
    if (auto state = registry()[&server].lock())
        state->r2 = info;
}

void PublishRoutes::install(StandinServer& server) {
    auto state = std::make_shared<State>();
    {
        std::lock_guard lock(registryMutex());
        registry()[&server] = state;
    }

    wrap(server, "/api/home/r2upload_info",
         [&server, state](DemoContent&, const DemoCall& call) -> std::optional<Reply> {
             // Guests go to the earlier handler whatever the variant.
             if (call.guest() || state->r2 == R2Info::Full)
                 return std::nullopt;
             Json data = Json::object();
             const std::string name = "u" + std::to_string(call.uid()) + "_fallback.mp4";
             if (state->r2 == R2Info::NoPublicUrl) {
                 data["uploadUrl"] = server.filesUrl() + "/r2/" + name;
                 data["UploadName"] = name;
             } else {
                 data["publicUrl"] = server.filesUrl() + "/video/r2/" + name;
             }
             return RouteTable::ok(std::move(data));
         });

    wrap(server, "/api/community/list_cate",
         [state](DemoContent& c, const DemoCall&) -> std::optional<Reply> {
             // A copy, so that the extra category is not added to the shared list again with each
             // request.
             Json list = c.topicCates;
             list.push_back({{"id", kCate}, {"name", "校园"}});
             return RouteTable::ok({{"list", list}});
         });

    wrap(server, "/api/community/list_topic",
         [state](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             if (call.integer("cate_id", -1) != kCate)
                 return std::nullopt;
             ensureTopics(*state, c);
             return RouteTable::ok({{"list", DemoContent::page(state->topics, call.page(), 15)}});
         });

    wrap(server, "/api/community/create_post",
         [state](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             const long long topic = call.integer("topic_id", -1);
             if (topic < kFirstTopic || topic >= kFirstTopic + kTopics)
                 return std::nullopt;
             if (call.guest())
                 return DemoCall::needLogin();
             if (call.text("title").empty() || call.text("content").empty())
                 return RouteTable::refuse("标题和内容不能为空");
             ensureTopics(*state, c);
             // Answers with an id from 69001 to 70000 (for a non-negative newId()) but adds the
             // post to no list here.
             return Reply{RouteTable::envelope(1, "发布成功，审核通过后展示",
                                               {{"id", 69001 + c.newId() % 1000}}),
                          200};
         });

    wrap(server, "/api/usercontents/preview",
         [](DemoContent& c, const DemoCall& call) -> std::optional<Reply> {
             if (call.text("body").find(kPreviewRulesLine) == std::string::npos)
                 return std::nullopt;
             return RouteTable::ok(previewRules(c));
         });
}
