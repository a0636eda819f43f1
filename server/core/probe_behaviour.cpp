/*
 * Converts the text form of a probe behaviour into its fields and back; text outside the accepted
 * forms gives nullopt.
 */
#include "core/probe_behaviour.h"

#include <charconv>

namespace {

std::optional<int> number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that is no digit, so the end check is what turns
    // down "200x".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

} // namespace

std::optional<ProbeBehaviour> ProbeBehaviour::parse(std::string_view setting) {
    if (setting == "none")
        return noAnswer();
    if (setting == "slow")
        return slow();
    if (setting.substr(0, 5) == "slow:") {
        const auto ms = number(setting.substr(5));
        if (!ms || *ms < 0)
            return std::nullopt;
        return slow(*ms);
    }
    const auto status = number(setting);
    if (!status || *status < 100 || *status > 599)
        return std::nullopt;
    return withStatus(*status);
}

std::string ProbeBehaviour::name() const {
    if (!answer)
        return "none";
    // Shows wait and status together: slow(3000) gives "slow:3000/200".
    if (delayMs > 0)
        return "slow:" + std::to_string(delayMs) + "/" + std::to_string(status);
    return std::to_string(status);
}
