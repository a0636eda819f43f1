#pragma once

#include <optional>
#include <string>
#include <string_view>

/// How one line answers the line probe "/api/callback/checkLine".
struct ProbeBehaviour {
    /// The HTTP status answered (200 wins the selection; 204 and others do not).
    int status = 200;
    /// False: the request is held without an answer until the client gives up.
    bool answer = true;
    /// Milliseconds to wait before answering.
    int delayMs = 0;

    static ProbeBehaviour ok() { return {}; }
    static ProbeBehaviour withStatus(int status) { return {status, true, 0}; }
    static ProbeBehaviour noAnswer() { return {0, false, 0}; }
    static ProbeBehaviour slow(int ms = 3000) { return {200, true, ms}; }

    /// "200", "204", "404" (any status from 100 to 599), "none", or "slow[:MS]".
    static std::optional<ProbeBehaviour> parse(std::string_view setting);
    std::string name() const;
};
