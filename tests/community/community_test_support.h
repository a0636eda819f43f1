#pragma once

// Shared set-up of the community and welfare tests: the stand-in's configuration in the store,
// a split view whose pane holds the page under test, and the requests of one path.
#include "api/home_api.h"
#include "routing/split_view.h"
#include "shell_test_support.h"
#include "store/base_store.h"

#include <QTest>

namespace CommunityTest {

using ShellTest::Fixture;
using ShellTest::q;

/// Loads the stand-in's configuration into the store, with `patch` merged into it.
inline bool loadConfig(Fixture& fx, QObject* context, const Json& patch = nullptr) {
    fx.server->setConfigPatch(patch);
    bool done = false;
    bool ok = false;
    reqConfig(context, [&](std::optional<ResponseModel<ConfigModel>> reply) {
        done = true;
        ok = reply && reply->status == 1;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return false;
    return ok && BaseStore::instance().config().has_value();
}

/// The parameters of every request of `path`, in arrival order.
inline std::vector<Json> paramsOf(const Fixture& fx, const char* path) {
    std::vector<Json> out;
    for (const Json& entry : fx.requests(path))
        out.push_back(entry.value("params", Json()));
    return out;
}

/// The requests of `path` for page 1 (a list on screen may load its later pages by itself).
inline std::vector<Json> firstPagesOf(const Fixture& fx, const char* path) {
    std::vector<Json> out;
    for (const Json& p : paramsOf(fx, path))
        if (p.value("page", Json()) == Json(1))
            out.push_back(p);
    return out;
}

/// A split view with a bottom page, shown in the test window; `top`, when given, is pushed over
/// it.
inline SplitView* showSplit(Fixture& fx, QWidget* bottom, QWidget* top = nullptr) {
    auto* split = new SplitView;
    split->setSecondary(bottom);
    if (top)
        split->push(top);
    fx.show(split);
    return split;
}

} // namespace CommunityTest
