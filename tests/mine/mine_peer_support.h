#pragma once

// Opening one page of the personal centre in a split view over the stand-in, as the router
// would, and reading its requests back from the stand-in's log.
#include "api/user_api.h"
#include "mine_test_support.h"
#include "page/base_widget.h"
#include "page/split_view.h"

#include <QPointer>

namespace MinePeer {

/// The page's state once it is mounted, or null.
/// `under`: the page the secondary pane holds under it (the tab page it was opened from).
template <class State>
State* open(MineTest::Fixture& f, QPointer<SplitView>& split, BaseWidget* page,
            QWidget* under = nullptr) {
    split = new SplitView;
    f.show(split);
    split->setMainPage(new QWidget);
    split->setSecondary(under ? under : new QWidget);
    split->push(page);
    QPointer<BaseWidget> held(page);
    if (!QTest::qWaitFor([held] { return held && held->state() != nullptr; }, 5000))
        return nullptr;
    return qobject_cast<State*>(held->state());
}

/// The parameters of every request of `path` so far, in arrival order.
inline std::vector<Json> params(MineTest::Fixture& f, const char* path) {
    std::vector<Json> out;
    for (const Json& entry : f.requests(path))
        out.push_back(entry.value("params", Json::object()));
    return out;
}

/// The parameters of the first-page requests of `path` so far: a list on screen may ask for its
/// next page by itself, whenever the machine lets it get there.
inline std::vector<Json> firstPageParams(MineTest::Fixture& f, const char* path) {
    std::vector<Json> out;
    for (Json& p : params(f, path))
        if (p.value("page", Json(1)) == Json(1))
            out.push_back(std::move(p));
    return out;
}

} // namespace MinePeer

namespace MinePeer {

/// Logs `username` in and puts the stand-in's copy of the user in the store.
inline bool logInAndLoad(MineTest::Fixture& f, const std::string& username) {
    if (f.logIn(username).isEmpty())
        return false;
    bool done = false;
    QObject context;
    reqUserInfo(&context, [&](std::optional<ResponseModel<UserModel>>) { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20000) && BaseStore::instance().user() &&
           BaseStore::instance().user()->username == QString::fromStdString(username);
}

} // namespace MinePeer
