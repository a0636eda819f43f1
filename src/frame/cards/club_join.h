#pragma once

#include "api/api_call.h"
#include "model/json.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

/// Joining a creator's club from a post card: the checks, the plan sheet, the paid call, and the
/// write of "is_fans" into the item the list holds.
class ClubJoin {
public:
    /// Makes the paid join call; the program's is `reqJoinClub`, tests put a double here.
    using JoinCall = std::function<void(qint64 aff, const QString& type, qint64 balanceAfter,
                                        QObject* context, RawDone done)>;
    static JoinCall& joinCall();

    /// Runs the join for `item`. `onJoined` runs after the server accepted it and "is_fans" was
    /// set, only while the item still exists.
    static void start(QWidget* context, const std::shared_ptr<Json>& item,
                      std::function<void()> onJoined);
    /// What the chosen plan does: the busy overlay and the call; the item is looked up again
    /// when the reply arrives.
    static void pick(QWidget* context, const std::weak_ptr<Json>& item, qint64 aff,
                     const QString& type, qint64 balanceAfter, std::function<void()> onJoined);
};
