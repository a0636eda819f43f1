#pragma once

// Shared set-up of the community and welfare tests: the stand-in's configuration in the store,
// a split view whose pane holds the page under test, and the requests of one path.
#include "api/home_api.h"
#include "page/split_view.h"
#include "shell_test_support.h"
#include "store/base_store.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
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

/// The "page" of every request of `path`, in arrival order.
inline std::vector<int> pagesOf(const Fixture& fx, const char* path) {
    std::vector<int> out;
    for (const Json& p : paramsOf(fx, path))
        out.push_back(int(p.value("page", qint64(-1))));
    return out;
}

/// A double click in the middle of `widget` as the system delivers it: a click, then the second
/// press as a double click, and its release.
inline void doubleClick(QWidget* widget) {
    const QPoint at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

/// Drags the handle of `bar` with the mouse to the far end of its groove, as a reader does.
inline void dragToEnd(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar);
    const QPoint from = handle.center();
    const QPoint to(from.x(), bar->height() + handle.height());
    const auto send = [bar](QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                            Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(bar->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

/// Drags `bar` to its end until `done`, waiting for each page to come; false when the list
/// kept loading after `guard` drags.
template <class Done> bool dragUntil(QScrollBar* bar, Done done, int guard = 60) {
    for (int i = 0; i < guard; ++i) {
        if (done())
            return true;
        if (bar->maximum() > 0)
            dragToEnd(bar);
        QTest::qWait(150);
    }
    return done();
}

} // namespace CommunityTest
