/*
 * Turns a route string into a page and puts it on the split view around a widget. A path is cut by
 * RouteString, its arguments are keyed by position, then completed from the fixed table and handed
 * to the factory registered under the name. The table and the registrations are separate: a name
 * must be in the table before a factory can be stored for it, and a known name without a factory
 * still opens, as an EmptyPage. Factories therefore have to be registered before the first jump
 * that needs them.
 */
#include "routing/go_split_routers.h"

#include "page/empty_page.h"
#include "page/split_view.h"
#include "routing/route_string.h"
#include "util/heap_trim.h"

#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcRoutes, "vexa.frame.routes")

namespace {

// An initializer_list refers to its array and does not own it, so specs are used in place in the
// static table, by reference or pointer.
struct RouteSpec {
    const char* name;
    std::initializer_list<const char*> defaults;
};

// In the order names are compared; each page takes as many arguments as it has defaults.
const std::array<RouteSpec, 39> kRoutes = {{
    {"web", {""}},
    {"homecontentdetailpage", {"0"}},
    {"homeseriespage", {"0"}},
    {"homeplotpage", {"0"}},
    {"homeplayerpage", {"", ""}},
    {"homepreviewviewpage", {""}},
    {"mineupdatepage", {"", ""}},
    {"minenorquestionpage", {}},
    {"homelabelpage", {"", ""}},
    {"homesearchpage", {}},
    {"mineloginpage", {}},
    {"minesetpage", {}},
    {"minesharepage", {}},
    {"minegroupspage", {}},
    {"minerepliedcomments_page", {}},
    {"mineservicepage", {}},
    {"minecollectpage", {}},
    {"minefollowpage", {}},
    {"minesubscribepage", {}},
    {"minecontributionpage", {}},
    {"minecontributionincomepage", {}},
    {"minecashrecordpage", {}},
    {"mineagentocashpage", {"0"}},
    {"homeeditorpage", {}},
    {"communityrulepage", {}},
    {"hometopicdetailpage", {"0"}},
    {"mineotherusercenter", {"0"}},
    {"communitytopicdetailpage", {"0"}},
    {"communitypostpage", {}},
    {"communityclassselectpage", {"0"}},
    {"minegoldcenterpage", {}},
    {"minevipcenterpage", {}},
    {"mineconsumptionpage", {}},
    {"minevrecordpage", {"0"}},
    {"minecommunitypage", {}},
    {"mineearnlistpage", {}},
    {"minebankcardlistpage", {}},
    {"minesubscriptsetpage", {}},
    {"minebloggerpage", {}},
}};

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid and must not be deleted.
const RouteSpec* findRoute(const QString& name) {
    for (const RouteSpec& route : kRoutes) {
        if (name == QLatin1String(route.name))
            return &route;
    }
    return nullptr;
}

// A local static is built on first use, so registering works however early it happens. No lock
// guards the table's contents.
QHash<QString, GoSplitRouters::PageFactory>& factories() {
    static QHash<QString, GoSplitRouters::PageFactory> table;
    return table;
}

} // namespace

void GoSplitRouters::prepJumpRoute(QWidget* context, const QString& path) {
    const std::optional<RouteString> route = RouteString::split(path);
    if (!route)
        return;
    if (route->args.isEmpty()) {
        _selectRouteToView(context, route->name, std::nullopt);
        return;
    }
    // Arguments are keyed by position: "/homeplayerpage/a/b" gives arg0 = a and arg1 = b, the keys
    // that _selectRouteToView looks up.
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < route->args.size(); ++i)
        params.insert(QStringLiteral("arg%1").arg(i), route->args.at(i));
    _selectRouteToView(context, route->name, params);
}

void GoSplitRouters::_selectRouteToView(QWidget* context, const QString& name,
                                        const std::optional<QHash<QString, QString>>& params) {
    if (name.isEmpty())
        return;
    // Checked before the page is built, so that no factory runs for a page that has nowhere to go.
    if (!SplitView::of(context)) {
        qCWarning(lcRoutes) << "no split view to open" << name << "in";
        return;
    }
    QStringList args;
    // The table decides how many arguments are passed. "/homeseriespage/5/9" gives just 5, as that
    // page has one default, and "/homeseriespage" gives its default 0. A name outside the table
    // keeps an empty list and opens the empty page.
    if (const RouteSpec* route = findRoute(name)) {
        int index = 0;
        for (const char* fallback : route->defaults) {
            const QString key = QStringLiteral("arg%1").arg(index++);
            args << (params && params->contains(key) ? params->value(key)
                                                     : QString::fromUtf8(fallback));
        }
    }
    Utils::splitToView(context, buildPage(name, args));
}

QStringList GoSplitRouters::routeNames() {
    QStringList names;
    for (const RouteSpec& route : kRoutes)
        names << QString::fromLatin1(route.name);
    return names;
}

std::optional<QStringList> GoSplitRouters::argumentDefaults(const QString& name) {
    const RouteSpec* route = findRoute(name);
    if (!route)
        return std::nullopt;
    QStringList defaults;
    for (const char* fallback : route->defaults)
        defaults << QString::fromUtf8(fallback);
    return defaults;
}

// An empty factory is refused because calling one would throw. Registering a name again replaces
// its earlier factory.
bool GoSplitRouters::registerPage(const QString& name, PageFactory factory) {
    if (!findRoute(name) || !factory)
        return false;
    factories().insert(name, std::move(factory));
    return true;
}

void GoSplitRouters::clearRegistrations() {
    factories().clear();
}

// Never returns null: a factory that yields null falls through to the empty page as well. The
// arguments are passed on as they come, so completing them with defaults is up to the caller.
QWidget* GoSplitRouters::buildPage(const QString& name, const QStringList& args) {
    if (findRoute(name)) {
        const auto it = factories().constFind(name);
        if (it != factories().constEnd()) {
            if (QWidget* page = (*it)(args))
                return page;
        }
    }
    return new EmptyPage;
}

namespace Utils {

// Takes over the view: without a split view to push it on, it is deleted here, so callers must not
// use it after the call unless they know it was pushed.
void splitToView(QWidget* context, QWidget* view) {
    if (!view)
        return;
    SplitView* split = SplitView::of(context);
    if (!split) {
        delete view;
        return;
    }
    split->push(view);
}

void splitPopView(QWidget* context) {
    SplitView* split = SplitView::of(context);
    if (!split)
        return;
    // A widget inside a page closes that very page, even when another one lies on top of it.
    if (QWidget* page = split->pageOf(context))
        split->close(page);
    else
        split->pop();
    HeapTrim::soon();
}

} // namespace Utils
