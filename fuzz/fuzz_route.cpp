// RouteString::split, the cutting of a route string ("/name/arg/...") into a page name and its
// arguments.
//
// Input: one byte whose lowest bit picks how the rest is read (0: UTF-8, 1: raw UTF-16), then
// the route string.
#include "fuzz_input.h"

#include "routing/route_string.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const QString path = inputText(in);

    const std::optional<RouteString> route = RouteString::split(path);
    if (!route) {
        // Only an empty string or slashes name no page.
        FUZZ_CHECK(path.count(u'/') == path.size());
        return 0;
    }
    FUZZ_CHECK(!route->name.isEmpty() && !route->name.contains(u'/'));
    qsizetype length = route->name.size();
    for (const QString& arg : route->args) {
        FUZZ_CHECK(!arg.isEmpty() && !arg.contains(u'/'));
        length += arg.size();
    }
    // Nothing but the slashes is lost.
    FUZZ_CHECK(length == path.size() - path.count(u'/'));

    // Joined again, the route cuts into the same parts, and its string is a fixed point.
    const QString joined = route->join();
    const std::optional<RouteString> again = RouteString::split(joined);
    FUZZ_CHECK(again && again->name == route->name && again->args == route->args);
    FUZZ_CHECK(again->join() == joined);
    return 0;
}
