#pragma once

#include <QString>

/// The route of the player page: "/homeplayerpage/", the encoded cover, "/", the encoded video
/// address and, optionally, "/" and an encoded extra text ("id###flag"). The router drops empty
/// parts, so an empty cover travels as "-": without it the address would arrive as the cover.
namespace PlayerRoute {

/// The marker of an empty cover.
inline constexpr char16_t kNoCover[] = u"-";

/// The route for `cover` and `url`, with `extra` as the third part when it is not empty.
QString make(const QString& cover, const QString& url, const QString& extra = {});

/// The cover as the page reads it from its first argument: decoded, and "" for the marker.
QString readCover(const QString& argument);
/// The video address from the second argument: decoded.
QString readUrl(const QString& argument);

} // namespace PlayerRoute
