/*
 * Puts a layer around a few routes already registered on a server, so that chosen requests can be
 * delayed and their replies altered. The settings live in one Switches object per server, shared
 * by the wrapped handlers and the functions that change them. install must run after the original
 * routes are added and before delays or counts are set, because it starts with a fresh object.
 * seed separately prepares users and favourites in the content.
 */
#include "core/peer_routes.h"

#include "core/demo_content.h"
#include "core/standin_server.h"
#include "core/user_table.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Matches a request with the same path whose parameter `key`, written as text, equals `value`.
struct Delay {
    std::string path;
    std::string key;
    std::string value;
    int ms = 0;
    // Uses left; takeDelay counts it down and drops the switch when none remain.
    int times = 0;
};

// The switches of one server.
struct Switches {
    // Guards both members below, which requests read while other calls may change them.
    std::mutex mutex;
    std::vector<Delay> delays;
    // Keyed by uid and is_subscribe; the inner map goes from a state's name to the count shown for
    // it.
    std::map<std::pair<long long, long long>, std::map<std::string, long long>> counts;
};

// Guards the map of servers only; the contents of each entry have their own mutex.
std::mutex g_mutex;
std::map<const StandinServer*, std::shared_ptr<Switches>> g_switches;

// Creates the entry on first use. The shared pointer keeps the object alive for its holders even
// if install replaces the entry.
std::shared_ptr<Switches> switchesOf(const StandinServer& server) {
    std::lock_guard lock(g_mutex);
    auto& held = g_switches[&server];
    if (!held)
        held = std::make_shared<Switches>();
    return held;
}

// Lets a number and its text compare equal, so a switch for "2" matches both 2 and "2" in the
// request.
std::string textOf(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return value.dump();
}

// The delay the request takes now, counting one use of its switch.
int takeDelay(Switches& s, const RouteTable::Request& r) {
    std::lock_guard lock(s.mutex);
    for (auto it = s.delays.begin(); it != s.delays.end(); ++it) {
        if (it->path != r.path || !r.params.is_object())
            continue;
        const auto param = r.params.find(it->key);
        if (param == r.params.end() || textOf(*param) != it->value)
            continue;
        // Copied first, because erasing the switch invalidates `it`. With times at 2 the first use
        // leaves 1 and the second removes it. The first match in order of adding wins, so later
        // switches for the same request wait their turn.
        const int ms = it->ms;
        if (--it->times <= 0)
            s.delays.erase(it);
        return ms;
    }
    return 0;
}

long long integerOf(const Json& params, const char* key, long long fallback) {
    const auto it = params.find(key);
    if (it == params.end())
        return fallback;
    if (it->is_number_integer())
        return it->get<long long>();
    if (it->is_string()) {
        try {
            // stoll throws on text without a leading number or out of range, and the fallback is
            // used then; "12abc" still gives 12.
            return std::stoll(it->get<std::string>());
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

// Wraps the handler of `path`: the delay switch first, then the handler, then `patch` of the
// reply.
void wrap(StandinServer& server, const std::string& path,
          std::function<void(const RouteTable::Request&, RouteTable::Reply&)> patch = {}) {
    // A path without a handler is left alone, which is why the original routes must come first.
    const auto original = server.routes().find(path);
    if (!original)
        return;
    std::shared_ptr<Switches> s = switchesOf(server);
    // The original handler is copied into the new one, so it can still be called once the path is
    // registered again.
    server.routes().add(path, [s, handler = *original, patch](const RouteTable::Request& r) {
        // takeDelay has released its lock by now, so a sleeping request does not hold up others
        // that look at the switches.
        if (const int ms = takeDelay(*s, r); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        RouteTable::Reply reply = handler(r);
        if (patch)
            patch(r, reply);
        return reply;
    });
}

} // namespace

void PeerRoutes::install(StandinServer& server) {
    {
        // A server made where an earlier one stood starts without its switches.
        std::lock_guard lock(g_mutex);
        g_switches[&server] = std::make_shared<Switches>();
    }
    // Cursors that say which page they came with, so that a client sending one back is seen.
    const auto cursor = [](const RouteTable::Request& r, RouteTable::Reply& reply) {
        Json& data = reply.envelope["data"];
        // Page 3 gives "L3"; a missing, zero or negative page gives "L1". Replies without last_ix
        // stay as they are.
        if (data.is_object() && data.contains("last_ix"))
            data["last_ix"] = "L" + std::to_string(std::max(1LL, integerOf(r.params, "page", 1)));
    };
    wrap(server, "/api/contents/list_my_favorite", cursor);
    wrap(server, "/api/community/list_favorite", cursor);

    std::shared_ptr<Switches> s = switchesOf(server);
    wrap(server, "/api/community/list_my_new",
         [s, &server](const RouteTable::Request& r, RouteTable::Reply& reply) {
             Json& data = reply.envelope["data"];
             if (!data.is_object())
                 return;
             // An unknown token counts as uid 0. The uid is found before the lock is taken,
             // keeping the locked part short.
             const long long uid = server.users().uidOf(r.token).value_or(0);
             std::lock_guard lock(s->mutex);
             const auto it = s->counts.find({uid, integerOf(r.params, "is_subscribe", 0)});
             if (it == s->counts.end())
                 return;
             // Each count is written under its state's name plus "_ct", replacing what the handler
             // put there; other fields remain.
             for (const auto& [state, count] : it->second)
                 data[state + "_ct"] = count;
         });
    // These two take no patch: they can be delayed, but their replies pass unchanged.
    wrap(server, "/api/community/list_peer_posts");
    wrap(server, "/api/user/list_follows");
}

// Takes favourites from the content as it stands, so articles and posts must already be loaded.
void PeerRoutes::seed(DemoContent& c) {
    // Counts on the edges of their abbreviations: su_wan88's fans, likes and members, and zhou_ye's
    // fans just under one K.
    c.users.update(1004, [](Json& u) {
        // 1048576 is 1024 * 1024 and 1536 is 1.5 * 1024, while 1023 below is one short of 1024.
        u["followed_count"] = 1048576;
        u["fans_count"] = 1048576;
        u["fabulous_count"] = 1536;
        u["post_club_number_num"] = 1024;
    });
    c.users.update(1005, [](Json& u) {
        u["followed_count"] = 1023;
        u["fans_count"] = 1023;
        u["fabulous_count"] = 1024;
    });
    // lin_xiaoyu's favourites: more articles than one page holds, and a few posts.
    for (size_t i = 0; i < c.contents.size() && i < 20; ++i)
        c.contentFavorites.insert({1001, c.contents[i]["cid"].get<long long>()});
    int posts = 0;
    for (const auto& p : c.posts) {
        const long long id = p["id"].get<long long>();
        // Skipped posts do not count towards the six.
        if (p["status"] != 1 || p["is_finished"] != 1 || id == 60010)
            continue;
        c.postFavorites.insert({1001, id});
        if (++posts == 6)
            break;
    }
}

void PeerRoutes::delayWhen(StandinServer& server, const std::string& path, const std::string& key,
                           const std::string& value, int ms, int times) {
    std::shared_ptr<Switches> s = switchesOf(server);
    std::lock_guard lock(s->mutex);
    s->delays.push_back({path, key, value, ms, times});
}

// A request that is already sleeping finishes its delay.
void PeerRoutes::clearDelays(StandinServer& server) {
    std::shared_ptr<Switches> s = switchesOf(server);
    std::lock_guard lock(s->mutex);
    s->delays.clear();
}

void PeerRoutes::setOwnPostCounts(StandinServer& server, long long uid, long long isSubscribe,
                                  std::map<std::string, long long> counts) {
    std::shared_ptr<Switches> s = switchesOf(server);
    std::lock_guard lock(s->mutex);
    // An empty map removes the setting, so the handler's own counts show again; otherwise the new
    // map replaces the old one whole.
    if (counts.empty())
        s->counts.erase({uid, isSubscribe});
    else
        s->counts[{uid, isSubscribe}] = std::move(counts);
}
