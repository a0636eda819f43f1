#pragma once

#include <QString>

#include <optional>

namespace Utils {

/// The page route of an advert's or notice's route string: "web??url=<encoded>" keeps the
/// address encoded for the web page; "name??k=v&..." gives "/name" and each decoded value in key
/// order (a key given again keeps its first place and its last value). Nothing when a pair has
/// no value, since the values only make sense by their positions.
std::optional<QString> noticeRoute(const QString& target);

} // namespace Utils
