/*
 * Lays special answers over routes that are already registered, so that a few ids and the app list
 * reply in ways the ordinary content does not. `wrap` takes the handler found at a path, registers
 * a new one in its place, and lets the fixture choose between its own reply, the old handler's
 * reply to changed parameters, and nullopt, which hands the request on untouched. The old handler
 * is looked up once, at install, so the routes underneath have to be added before `install` runs.
 */
#include "core/community_feed_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/standin_server.h"

#include <algorithm>
#include <optional>

namespace {

using Reply = RouteTable::Reply;
// Given the request and the route's own handler, the fixture's answer, or nullopt to keep the
// route's. The route's handler takes the demo content's lock itself, so the fixture runs
// without it.
using Before = std::function<Reply(const Json& params)>;
using Fixture = std::function<std::optional<Reply>(const DemoCall&, const Before& before)>;

void wrap(StandinServer& server, const std::string& path, Fixture fixture) {
    const auto found = server.routes().find(path);
    RouteTable::Handler fallback = found ? *found : RouteTable::Handler();
    // The old handler is copied into the closure because the new one takes over its path. `server`
    // is held by reference and has to outlive the route.
    server.routes().add(path, [&server, fixture, fallback](const RouteTable::Request& r) {
        // The route's own answer, to other parameters.
        const Before before = [&r, &fallback](const Json& params) {
            RouteTable::Request other = r;
            other.params = params;
            return fallback ? fallback(other) : RouteTable::refuse("接口不存在");
        };
        const DemoCall call(r, server.users().uidOf(r.token).value_or(0));
        if (auto reply = fixture(call, before))
            return *reply;
        return before(r.params);
    });
}

} // namespace

void CommunityFeedRoutes::install(StandinServer& server) {
    wrap(server, "/api/community/list_construct",
         [](const DemoCall& call, const Before& before) -> std::optional<Reply> {
             const long long category = call.integer("category_id", 0);
             if (category != kRefusedCategory && category != kEmptyCategory)
                 return std::nullopt;
             // The posts, banner and topics of the whole community.
             Json params = call.params();
             // Type "recommend" applies no follow, club or category filter, so the reply holds
             // public posts whatever category was asked for.
             params["type"] = "recommend";
             params["category_id"] = 0;
             Reply answer = before(params);
             // Without a data object there is nothing to alter, and the reply goes out as it came.
             if (!answer.envelope.is_object() || !answer.envelope["data"].is_object())
                 return answer;
             Json& data = answer.envelope["data"];
             if (category == kRefusedCategory) {
                 answer.envelope["status"] = 0;
                 answer.envelope["msg"] = kRefusedMsg;
             } else {
                 // The list is emptied on later pages too; the banner and topics stay as the route
                 // gave them.
                 data["list"] = Json::array();
             }
             return answer;
         });

    wrap(server, "/api/community/topic_detail",
         [](const DemoCall& call, const Before&) -> std::optional<Reply> {
             const long long topic = call.integer("topic_id", -1);
             if (topic == kTopicRefused)
                 return Reply{RouteTable::envelope(0, kRefusedMsg, Json::object()), 200};
             if (topic == kTopicNoData)
                 return Reply{RouteTable::envelope(1, "", nullptr), 200};
             return std::nullopt;
         });

    wrap(
        server, "/api/app/list",
        [&server](const DemoCall& call, const Before&) -> std::optional<Reply> {
            DemoContent* content = server.content();
            if (!content)
                return std::nullopt;
            // The fixture runs outside the route's lock, so it takes the mutex before reading the
            // apps.
            std::lock_guard lock(content->mutex);
            const DemoContent& c = *content;
            const long long cat = call.integer("id", -1);
            std::vector<Json> list;
            for (const auto& a : c.apps)
                if (a["_cat"] == cat) {
                    // A copy is edited, so the stored app keeps its `_cat` for the next request.
                    Json row = a;
                    row.erase("_cat");
                    list.push_back(row);
                }
            Json page = DemoContent::page(list, call.page(), call.limit());
            return RouteTable::ok({{"list", page}, {"last_ix", "c" + std::to_string(call.page())}});
        });
}
