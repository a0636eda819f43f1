/*
 * Builds a tree of route patterns and finds the page an address leads to by walking it. The
 * builders turn captured names into the ordered arguments that GoSplitRouters::buildPage expects,
 * so these routes and the split view draw on one set of page factories. init hangs both lists
 * under the root; build then splits the address, lets match pick a node and collect its
 * parameters, and runs that node's builder. An address that fits no route ends in an EmptyPage.
 */
#include "routing/go_routers.h"

#include "page/empty_page.h"
#include "routing/go_split_routers.h"

#include <QStringList>

namespace {

using Params = QHash<QString, QString>;

// A route that builds the split table's page of `name` from named parameters, in order, each
// with its default.
PhoneRoute route(const QString& path, const QString& name,
                 const QList<QPair<QString, QString>>& params = {}) {
    PhoneRoute r;
    r.path = path;
    // The lambda keeps its own copies of the name and the parameter list, as it outlives this
    // call. The order of params decides the order of args, since the hash has none: for
    // homeplayerpage the cover goes first and the url second.
    r.builder = [name, params](const Params& values) {
        QStringList args;
        for (const auto& [key, fallback] : params)
            args << values.value(key, fallback);
        return GoSplitRouters::buildPage(name, args);
    };
    return r;
}

// These routes have no children. They serve twice: as the second level under the routes of listA
// that are not leaves, and as the tail of the root's own list.
QList<PhoneRoute> listB() {
    return {
        route(QStringLiteral("web/:url"), QStringLiteral("web"), {{"url", ""}}),
        route(QStringLiteral("homeplayerpage/:cover/:url"), QStringLiteral("homeplayerpage"),
              {{"cover", ""}, {"url", ""}}),
        route(QStringLiteral("homepreviewviewpage/:url"), QStringLiteral("homepreviewviewpage"),
              {{"url", ""}}),
        route(QStringLiteral("homecontentdetailpage/:cid"), QStringLiteral("homecontentdetailpage"),
              {{"cid", "0"}}),
        route(QStringLiteral("homeseriespage/:cid"), QStringLiteral("homeseriespage"),
              {{"cid", "0"}}),
        route(QStringLiteral("homeplotpage/:cid"), QStringLiteral("homeplotpage"), {{"cid", "0"}}),
        route(QStringLiteral("mineupdatepage/:type/:title"), QStringLiteral("mineupdatepage"),
              {{"type", ""}, {"title", ""}}),
        route(QStringLiteral("minenorquestionpage"), QStringLiteral("minenorquestionpage")),
        route(QStringLiteral("homelabelpage/:mid/:title"), QStringLiteral("homelabelpage"),
              {{"mid", "0"}, {"title", ""}}),
    };
}

QList<PhoneRoute> listA() {
    QList<PhoneRoute> routes = {
        route(QStringLiteral("web/:url"), QStringLiteral("web"), {{"url", ""}}),
        route(QStringLiteral("homesearchpage"), QStringLiteral("homesearchpage")),
        route(QStringLiteral("homecontentdetailpage/:cid"), QStringLiteral("homecontentdetailpage"),
              {{"cid", "0"}}),
        route(QStringLiteral("homeseriespage/:cid"), QStringLiteral("homeseriespage"),
              {{"cid", "0"}}),
        route(QStringLiteral("homeplotpage/:cid"), QStringLiteral("homeplotpage"), {{"cid", "0"}}),
        route(QStringLiteral("homelabelpage/:mid/:title"), QStringLiteral("homelabelpage"),
              {{"mid", "0"}, {"title", ""}}),
        route(QStringLiteral("mineloginpage"), QStringLiteral("mineloginpage")),
        route(QStringLiteral("minesetpage"), QStringLiteral("minesetpage")),
        route(QStringLiteral("minesharepage"), QStringLiteral("minesharepage")),
        route(QStringLiteral("minegroupspage"), QStringLiteral("minegroupspage")),
        route(QStringLiteral("minerepliedcomments_page"),
              QStringLiteral("minerepliedcomments_page")),
        route(QStringLiteral("mineservicepage"), QStringLiteral("mineservicepage")),
        route(QStringLiteral("minecollectpage"), QStringLiteral("minecollectpage")),
    };
    const QStringList leaves = {QStringLiteral("homeseriespage/:cid"),
                                QStringLiteral("homeplotpage/:cid"),
                                QStringLiteral("minegroupspage")};
    // The children come from listB and have none themselves, so the tree ends two levels below the
    // root. Leaves are compared by the full pattern, placeholder included: a parameter renamed in
    // the list above but not in leaves would give that route children.
    for (PhoneRoute& r : routes) {
        if (!leaves.contains(r.path))
            r.routes = listB();
    }
    return routes;
}

// Matches `segments` from `from` against the child routes, depth first in route order.
const PhoneRoute* match(const QList<PhoneRoute>& routes, const QStringList& segments, int from,
                        Params& params) {
    for (const PhoneRoute& r : routes) {
        const QStringList pattern = r.path.split(u'/', Qt::SkipEmptyParts);
        // Keeps segments.at below in range: a pattern longer than the rest of the address cannot
        // match.
        if (from + pattern.size() > segments.size())
            continue;
        // Captures go into a copy, so a candidate that fails halfway leaves nothing behind for its
        // next sibling. A child starts from its parent's captures and overwrites equal names:
        // homecontentdetailpage/1/homeseriespage/2 reaches the inner route with cid 2.
        Params captured = params;
        bool ok = true;
        for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
            const QString& part = pattern.at(i);
            const QString& segment = segments.at(from + i);
            if (part.startsWith(u':'))
                captured.insert(part.mid(1), segment);
            else
                ok = part == segment;
        }
        if (!ok)
            continue;
        const int next = from + int(pattern.size());
        // A route counts only when it uses up the whole address; a matching prefix merely opens
        // the way to its children.
        if (next == segments.size()) {
            params = captured;
            return &r;
        }
        if (const PhoneRoute* deeper = match(r.routes, segments, next, captured)) {
            params = captured;
            return deeper;
        }
    }
    return nullptr;
}

} // namespace

// The tree has no parent object, so whoever calls this owns it.
GoRouters* GoRouters::init(std::function<QWidget*()> firstScreen) {
    auto* tree = new GoRouters;
    tree->m_root.path = QStringLiteral("/");
    tree->m_root.builder = [firstScreen = std::move(firstScreen)](const Params&) -> QWidget* {
        return firstScreen ? firstScreen() : new EmptyPage;
    };
    // The first full match wins, so order matters. A path in both lists, such as web/:url, is met
    // first in its listA form, the one with children.
    tree->m_root.routes = listA() + listB();
    return tree;
}

// An empty address, "/" and "//" all split into no segments and give the root's page. As empty
// parts are dropped, no parameter is ever captured as an empty string.
QWidget* GoRouters::build(const QString& location) const {
    const QStringList segments = location.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return m_root.builder({});
    Params params;
    if (const PhoneRoute* found = match(m_root.routes, segments, 0, params))
        return found->builder(params);
    return new EmptyPage;
}

void GoRouters::go(const QString&) {}
