/*
 * Answers the app index from the demo content and the app list by filtering that content on a
 * category and cutting out one page. Both handlers are registered through DemoRoutes and build
 * their answers with RouteTable.
 */
#include "core/welfare_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/standin_server.h"

void WelfareRoutes::install(StandinServer& server) {
    DemoRoutes::add(server, "/api/app/index", [](DemoContent& c, const DemoCall&) {
        return RouteTable::ok({{"categories", c.appCategories}, {"banner", c.appBanner}});
    });

    DemoRoutes::add(server, "/api/app/list", [](DemoContent& c, const DemoCall& call) {
        const long long cat = call.integer("id", -1);
        std::vector<Json> list;
        for (const auto& a : c.apps)
            if (a["_cat"] == cat) {
                // Works on a copy, since "_cat" serves only this filter and must stay in the
                // stored app for the next request.
                Json row = a;
                row.erase("_cat");
                list.push_back(row);
            }
        const long long limit = call.limit();
        // The cursor stops at the end of the list: with 25 rows and a limit of 10, page 2 gives
        // "20" and page 3 gives "25", not "30".
        Json page = DemoContent::page(list, call.page(), limit);
        // The cursor is the position after the page, as text.
        const long long next = std::min<long long>((long long)list.size(), call.page() * limit);
        return RouteTable::ok({{"list", page}, {"last_ix", std::to_string(next)}});
    });
}
