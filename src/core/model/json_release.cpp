#include "model/json_release.h"

#include "global/reply_pool.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace {

// Below this many nodes freeing in place costs less than handing the value over.
constexpr int kAsideFrom = 256;

// Counts down `budget` by the nodes of `value`; false once it is spent.
bool fitsIn(const Json& value, int& budget) {
    if (--budget <= 0)
        return false;
    if (value.is_structured())
        for (const Json& child : value)
            if (!fitsIn(child, budget))
                return false;
    return true;
}

bool onInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

namespace JsonRelease {

void drop(Json& value) {
    int budget = kAsideFrom;
    if (!value.is_structured() || !onInterfaceThread() || ReplyPool::stopped() ||
        fitsIn(value, budget)) {
        value = nullptr;
        return;
    }
    auto held = std::make_shared<Json>(std::move(value));
    value = nullptr;
    // Freed inside the job, so that stopping the pool waits for it; once the pool has stopped the
    // job is dropped and `held` goes with it.
    ReplyPool::runAside([held] { [[maybe_unused]] const Json gone = std::move(*held); });
}

} // namespace JsonRelease
