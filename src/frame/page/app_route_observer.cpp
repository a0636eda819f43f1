/*
 * Keeps, for each route widget, the list of page states subscribed to it, and reports a new
 * subscription by calling the state's didPush from within subscribe.
 */
#include "page/app_route_observer.h"

#include "page/base_widget_state.h"

AppRouteObserver& AppRouteObserver::instance() {
    static AppRouteObserver* _appRouteObserver = new AppRouteObserver;
    return *_appRouteObserver;
}

void AppRouteObserver::subscribe(BaseWidgetState* state, QWidget* route) {
    if (!state || !route)
        return;
    QList<const BaseWidgetState*>& states = _routeObserver[route];
    if (states.contains(state))
        return;
    // The state is listed before didPush runs, so a repeated subscribe from there ends at the
    // check above.
    states << state;
    state->didPush();
}

void AppRouteObserver::unsubscribe(BaseWidgetState* state) {
    for (auto it = _routeObserver.begin(); it != _routeObserver.end();) {
        it->removeAll(state);
        // A route without states loses its entry.
        if (it->isEmpty())
            it = _routeObserver.erase(it);
        else
            ++it;
    }
}

bool AppRouteObserver::isSubscribed(const BaseWidgetState* state) const {
    for (const auto& states : _routeObserver) {
        if (states.contains(state))
            return true;
    }
    return false;
}
