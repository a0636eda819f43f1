#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// A route string cut into its parts: "/" + page name, then each argument after a "/". Empty
/// parts are dropped, so an argument that may hold "/" comes URI-component encoded; nothing is
/// decoded here.
struct RouteString {
    QString name;
    QStringList args;

    /// The parts of `path`; nullopt when it names no page (empty, or only slashes).
    static std::optional<RouteString> split(const QString& path);
    /// The route string of the parts, which `split` cuts back into them when no part is empty
    /// or holds a "/".
    QString join() const;
};
