#pragma once

#include "model/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One question of the help page with its answer.
struct ItemsModel {
    qint64 id = 0;
    QString question;
    QString answer;
    qint64 status = 0;
    qint64 type = 0;
    qint64 views = 0;
    QString created_at;
    QString updated_at;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<ItemsModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};

/// A group of help questions.
struct HelpModel {
    QList<ItemsModel> items;
    qint64 type = 0;
    QString name;

    /// Converts a JSON map; fails on anything else or on a value of the wrong kind.
    static std::optional<HelpModel> fromJson(const Json& map);
    /// The map of every key.
    Json toJson() const;
};
