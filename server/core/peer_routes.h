#pragma once

#include <map>
#include <string>

class DemoContent;
class StandinServer;

/// What the personal centre's lists of other people and of the reader's own items need beyond
/// the plain demo operations: creators with large counts, favourites to page through, cursors
/// that name their page ("L" + page), the counts of the reader's own posts per filter, and a
/// switch that holds back the replies of one parameter value so that they arrive last.
class PeerRoutes {
public:
    /// Wraps the operations of the other installers; run after them.
    static void install(StandinServer& server);
    /// Adds the demo data; run once the demo content exists.
    static void seed(DemoContent& content);

    /// Holds back the next `times` replies of `path` whose parameter `key` has the text or
    /// number `value`, by `ms` each (outside the content's lock, so later requests overtake).
    static void delayWhen(StandinServer& server, const std::string& path, const std::string& key,
                          const std::string& value, int ms, int times = 1);
    /// Ends every delay of `server`.
    static void clearDelays(StandinServer& server);
    /// The counts "list_my_new" reports to `uid` for the filter `isSubscribe` ("pass", "wait",
    /// "unpass", "wait_release"); a state left out reports its real count. An empty map goes
    /// back to the real counts.
    static void setOwnPostCounts(StandinServer& server, long long uid, long long isSubscribe,
                                 std::map<std::string, long long> counts);
};
