#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

class BaseWidgetState;
class QWidget;

/// Tells template pages about their route: the first subscription of a page to its route calls
/// the page's `didPush` at once. Only the phone route tree would also report pages pushed over a
/// page or popped back to it.
class AppRouteObserver {
public:
    /// The one observer of the program.
    static AppRouteObserver& instance();

    /// Subscribes `state` to `route`; the first time calls `state->didPush()`.
    void subscribe(BaseWidgetState* state, QWidget* route);
    /// Ends every subscription of `state`.
    void unsubscribe(BaseWidgetState* state);
    /// Whether `state` is subscribed to any route.
    bool isSubscribed(const BaseWidgetState* state) const;

private:
    AppRouteObserver() = default;
    QHash<const QWidget*, QList<const BaseWidgetState*>> _routeObserver;
};
