#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A failure the stand-in plays on a route instead of (or before) its normal reply.
struct Fault {
    enum class Kind {
        None,               ///< only the delay, then the normal reply
        Refusal,            ///< HTTP 200, envelope status 0 with `msg`
        NotFound,           ///< HTTP 404 with an enciphered JSON envelope (status 0, `msg`)
        BadGateway,         ///< HTTP 502 with an HTML page
        Html,               ///< HTTP 200 with an HTML page as text/html
        TopLevelArray,      ///< HTTP 200, a JSON array as application/json
        DataNotText,        ///< HTTP 200, {"data": 12345}: "data" that is not a text
        EnvelopeDataNumber, ///< HTTP 200, a valid envelope whose "data" is the number 12345
        TokenInvalid,       ///< HTTP 200, envelope status 0 with msg "token无效"
        Oversize,           ///< HTTP 200 JSON of `bytes` bytes, its Content-Length announced
        OversizeChunked,    ///< the same body sent in chunks, with no length announced
        NoCursor,           ///< the normal reply without the "last_ix" of its data
    };

    Kind kind = Kind::None;
    std::string msg;
    /// Milliseconds to wait before answering.
    int delayMs = 0;
    /// How many requests it applies to; -1 for every request until it is cleared.
    int times = -1;
    /// The body size of the oversize kinds.
    long long bytes = 0;
    /// Applies only to requests for this page of a list (their "page" parameter, a number or a
    /// text of digits, as the routes read it); -1 for any request.
    int page = -1;

    /// A comma-separated list of parts: "refusal[:msg]", "http404[:msg]", "http502", "html",
    /// "array", "data-number", "envelope-data-number", "token-invalid", "oversize:BYTES",
    /// "oversize-chunked:BYTES", "no-last-ix" (the normal reply without its cursor), "delay:MS",
    /// "times:N", "page:N" (only requests for that page).
    static std::optional<Fault> parse(std::string_view setting, std::string* error = nullptr);
    /// Faults of several routes: "PATH=SETTING" entries separated by ";" or line breaks (blank
    /// entries are skipped), as the stand-in reads them from its environment.
    static std::optional<std::vector<std::pair<std::string, Fault>>>
    parseList(std::string_view text, std::string* error = nullptr);
    /// The name of the kind as `parse` reads it ("delay" for Kind::None).
    std::string name() const;

    static Fault refusal(std::string msg = "操作失败");
    static Fault notFound(std::string msg = "接口不存在");
    static Fault of(Kind kind);
    static Fault delay(int ms);
    /// A reply body of `bytes` bytes, announced with a Content-Length unless `chunked`.
    static Fault oversize(long long bytes, bool chunked = false);
};
