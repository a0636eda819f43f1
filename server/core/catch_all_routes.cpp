/*
 * Replaces the answers of a fixed table of operation paths, and then of the ranking paths named in
 * the configuration fixture, with empty successes. Both passes go through addPlaceholder, which
 * leaves the paths in the taken set alone. Because adding a path again overrides the earlier
 * route, install has to run after the routes it is meant to cover.
 */
#include "core/catch_all_routes.h"

#include "core/standin_server.h"
#include "model/json_reader.h"

#include <set>
#include <string>

namespace {

// Every operation path of the client. The client reads "data" as a list for those marked.
struct Operation {
    // The full request path, which must match the registered route exactly, since it is used as
    // the key for both the taken set and the route table.
    const char* path;
    // True makes the placeholder's data an empty array, false an empty object.
    bool list;
};

// The flag has to follow what the client parses: "/api/order/orderList" is a bare list, while
// "/api/user/list_follows" is a map. The two paths that install keeps, the configuration and the
// user, are listed here as well and are skipped by the taken set.
constexpr Operation kOperations[] = {
    {"/api/account/loginByPassword", false},
    {"/api/account/registerByPassword", false},
    {"/api/account/sendEmailCode", false},
    {"/api/account/validateEmailCode", false},
    {"/api/account/bindEmail", false},
    {"/api/account/changeEmail", false},
    {"/api/app/index", false},
    {"/api/app/list", false},
    {"/api/community/list_cate", false},
    {"/api/community/list_topic", false},
    {"/api/community/topic_detail", false},
    {"/api/community/list_topic_post", false},
    {"/api/community/list_construct", false},
    {"/api/community/create_post", false},
    {"/api/community/post_detail", false},
    {"/api/community/post_comments_v1", true},
    {"/api/community/create_comment", false},
    {"/api/community/comments_v1", false},
    {"/api/community/like_comment", false},
    {"/api/community/like", false},
    {"/api/community/favorite", false},
    {"/api/community/search", false},
    {"/api/community/list_favorite", false},
    {"/api/community/list_my_comments", false},
    {"/api/community/list_my_new", false},
    {"/api/community/list_peer_posts", false},
    {"/api/community/score", false},
    {"/api/contents/list_category", false},
    {"/api/contents/list_contents", false},
    {"/api/contents/list_contents_tag", false},
    {"/api/contents/archives_v1", false},
    {"/api/contents/search_options", false},
    {"/api/contents/search", false},
    {"/api/contents/detail_content", false},
    {"/api/contents/skits", false},
    {"/api/contents/bigEvent", false},
    {"/api/contents/trigger_like", false},
    {"/api/contents/trigger_favorite", false},
    {"/api/contents/list_comments_v1", false},
    {"/api/contents/create_comment", false},
    {"/api/contents/list_reply_comments_v1", false},
    {"/api/contents/like_comment", false},
    {"/api/contents/unlockSkits", false},
    {"/api/contents/unlockEpisode", false},
    {"/api/contents/list_my_comments", false},
    {"/api/contents/list_my_favorite", false},
    {"/api/home/config", false},
    {"/api/home/click_report", false},
    {"/api/home/domainCheckReport", false},
    {"/api/home/getContactList", false},
    {"/api/home/r2upload_info", false},
    {"/api/home/exchange", false},
    {"/api/message/feedback", true},
    {"/api/message/feeding", false},
    {"/api/message/getUnreadCount", false},
    {"/api/message/reset_unread_msg", false},
    {"/api/order/goodsList", false},
    {"/api/order/createPaying", false},
    {"/api/order/exchange", false},
    {"/api/order/orderList", true},
    {"/api/order/listWithdraw", true},
    {"/api/order/withdraw", false},
    {"/api/postclub/create_club", false},
    {"/api/postclub/join_club", false},
    {"/api/postclub/list_subscribe", false},
    {"/api/user/userInfo", false},
    {"/api/user/updateUserInfo", false},
    {"/api/user/invitation", false},
    {"/api/user/zm_info", false},
    {"/api/user/toggle_follow", false},
    {"/api/user/list_follows", false},
    {"/api/user/listMoneyDetail", true},
    {"/api/user/list_income_log", false},
    {"/api/user/list_bankcard", false},
    {"/api/user/add_bankcard", false},
    {"/api/user/del_bankcard", false},
    {"/api/user/emailSubscribe", false},
    {"/api/user/clear_cached", false},
    {"/api/usercontents/create_update", false},
    {"/api/usercontents/preview", false},
    {"/api/usercontents/list_usercontents", false},
    {"/api/withdraw/index", false},
};

void addPlaceholder(RouteTable& routes, const std::set<std::string>& taken, const std::string& path,
                    bool list) {
    // Returning before the add leaves whatever route the path already has, or none.
    if (taken.count(path))
        return;
    // The flag is captured by value because the handler runs long after this call has returned.
    // The empty array or object is built explicitly, as a default Json would be null and neither
    // shape.
    routes.add(path, [list](const RouteTable::Request&) {
        return RouteTable::ok(list ? Json::array() : Json::object());
    });
}

} // namespace

void CatchAllRoutes::install(StandinServer& server) {
    RouteTable& routes = server.routes();
    // The demo's own answers refuse made-up ids and guests; only these three stay.
    const std::set<std::string> taken = {StandinServer::kCheckLinePath, "/api/home/config",
                                         "/api/user/userInfo"};
    // The table goes first, so a ranking tab that repeats one of its paths overrides that entry
    // with the map form.
    for (const Operation& op : kOperations)
        addPlaceholder(routes, taken, op.path, op.list);

    // Ranking tabs name their own paths in the configuration.
    const Json& ranks = JsonReader::valueOf(server.fixtures().get("config"), "rank_config");
    // Without a usable "rank_config" list the table's placeholders still stand; only the ranking
    // paths are left out.
    if (!ranks.is_array())
        return;
    for (const Json& tab : ranks) {
        const Json& path = JsonReader::valueOf(tab, "api_list");
        // A tab whose "api_list" is absent or not a string is passed over, since
        // get<std::string>() would throw on it.
        if (path.is_string())
            addPlaceholder(routes, taken, path.get<std::string>(), false);
    }
}
