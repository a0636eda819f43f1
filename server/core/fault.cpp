/*
 * Turns fault settings written as text into Fault values, and builds the same values for callers
 * in code. parseList cuts its text into entries and passes the part after each "=" to parse, which
 * splits it at commas and looks up kinds in one name table; name() reads that table the other way.
 * The first error ends the work, so a caller gets the whole list or nothing.
 */
#include "core/fault.h"

#include <array>
#include <charconv>
#include <utility>

namespace {

// The size is spelled out, so a new kind needs both a row and a higher count. A count above the
// rows would add an entry with an empty name, which an empty part would then match. Kind::None has
// no row, hence the fallback in name().
constexpr std::array<std::pair<std::string_view, Fault::Kind>, 11> kNames{{
    {"refusal", Fault::Kind::Refusal},
    {"http404", Fault::Kind::NotFound},
    {"http502", Fault::Kind::BadGateway},
    {"html", Fault::Kind::Html},
    {"array", Fault::Kind::TopLevelArray},
    {"data-number", Fault::Kind::DataNotText},
    {"envelope-data-number", Fault::Kind::EnvelopeDataNumber},
    {"token-invalid", Fault::Kind::TokenInvalid},
    {"oversize", Fault::Kind::Oversize},
    {"oversize-chunked", Fault::Kind::OversizeChunked},
    {"no-last-ix", Fault::Kind::NoCursor},
}};

// Accepts a whole, non-negative decimal int. "5s" fails because the scan stops before the end,
// "-1" by the sign test, and empty or overflowing text by the error code.
std::optional<int> number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0)
        return std::nullopt;
    return v;
}

std::optional<Fault> fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return std::nullopt;
}

} // namespace

std::optional<Fault> Fault::parse(std::string_view setting, std::string* error) {
    Fault f;
    bool kindSet = false;
    bool delaySet = false;
    size_t start = 0;
    // The "<=" gives an empty setting or a trailing comma one more, empty part. "html," is
    // therefore refused as an unknown fault instead of passing as "html".
    while (start <= setting.size()) {
        const size_t comma = setting.find(',', start);
        const size_t end = comma == std::string_view::npos ? setting.size() : comma;
        const std::string_view part = setting.substr(start, end - start);
        const size_t colon = part.find(':');
        // Only the first colon splits, so "refusal:a:b" has the message "a:b". A comma cannot be
        // part of a message, since the parts were cut at commas before.
        const std::string_view name = part.substr(0, colon);
        const bool hasArg = colon != std::string_view::npos;
        const std::string_view arg = hasArg ? part.substr(colon + 1) : std::string_view();
        if (name == "delay" || name == "times" || name == "page") {
            // A missing argument is empty text and fails here as well. Since negative numbers are
            // refused, the -1 defaults of times and page can only be had by leaving the part out.
            const auto v = number(arg);
            if (!v)
                return fail(error, std::string(name) + " needs a number");
            (name == "delay" ? f.delayMs : name == "times" ? f.times : f.page) = *v;
            // Only a delay can stand without a kind; "times:2" or "page:1" alone is refused at the
            // end.
            delaySet = delaySet || name == "delay";
        } else {
            bool known = false;
            for (const auto& [n, kind] : kNames) {
                if (n != name)
                    continue;
                known = true;
                // Even the same kind twice, as in "html,html", is refused.
                if (kindSet)
                    return fail(error, "two fault kinds");
                kindSet = true;
                f.kind = kind;
                if (kind == Kind::Oversize || kind == Kind::OversizeChunked) {
                    const auto v = number(arg);
                    if (!v || *v == 0)
                        return fail(error, std::string(name) + " needs a size in bytes");
                    f.bytes = *v;
                } else if (hasArg)
                    f.msg = std::string(arg);
                else if (kind == Kind::Refusal)
                    f.msg = "操作失败";
                else if (kind == Kind::NotFound)
                    f.msg = "接口不存在";
            }
            if (!known)
                return fail(error, "unknown fault \"" + std::string(name) + "\"");
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (!kindSet && !delaySet)
        return fail(error, "a fault needs a kind or a delay");
    return f;
}

std::optional<std::vector<std::pair<std::string, Fault>>> Fault::parseList(std::string_view text,
                                                                           std::string* error) {
    std::vector<std::pair<std::string, Fault>> out;
    size_t start = 0;
    // With "<" a trailing separator simply ends the loop, unlike the comma in parse.
    while (start < text.size()) {
        const size_t stop = text.find_first_of(";\n", start);
        const size_t end = stop == std::string_view::npos ? text.size() : stop;
        std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        // Dropping "\r" lets text with CRLF line ends be read as well.
        while (!entry.empty() &&
               (entry.back() == ' ' || entry.back() == '\t' || entry.back() == '\r'))
            entry.remove_suffix(1);
        if (entry.empty())
            continue;
        // The first "=" ends the path, so "/a=refusal:x=1" gives the path "/a" and the message
        // "x=1".
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            if (error)
                *error = "\"" + std::string(entry) + "\" is not PATH=SETTING";
            return std::nullopt;
        }
        std::string why;
        auto fault = parse(entry.substr(eq + 1), &why);
        if (!fault) {
            if (error)
                *error = "\"" + std::string(entry) + "\": " + why;
            return std::nullopt;
        }
        // Entries keep their order and a repeated path is kept twice; which one wins is up to the
        // caller.
        out.emplace_back(std::string(entry.substr(0, eq)), std::move(*fault));
    }
    return out;
}

// Gives the kind alone; the message, size, delay and limits are not part of the text.
std::string Fault::name() const {
    for (const auto& [n, kind] : kNames)
        if (kind == this->kind)
            return std::string(n);
    return "delay";
}

Fault Fault::refusal(std::string msg) {
    Fault f;
    f.kind = Kind::Refusal;
    f.msg = std::move(msg);
    return f;
}

Fault Fault::notFound(std::string msg) {
    Fault f;
    f.kind = Kind::NotFound;
    f.msg = std::move(msg);
    return f;
}

Fault Fault::of(Kind kind) {
    Fault f;
    f.kind = kind;
    return f;
}

Fault Fault::delay(int ms) {
    Fault f;
    f.delayMs = ms;
    return f;
}

Fault Fault::oversize(long long bytes, bool chunked) {
    Fault f;
    f.kind = chunked ? Kind::OversizeChunked : Kind::Oversize;
    f.bytes = bytes;
    return f;
}
