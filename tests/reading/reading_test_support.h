#pragma once

// What the reading screens' tests share beyond the shell fixture: the requests of one path as
// the stand-in deciphered them, and waits long enough for a loaded machine.
#include "global/app_global.h"
#include "shell_test_support.h"

#include <QStringList>

#include <atomic>
#include <map>
#include <memory>

namespace ReadingTest {

/// Waits for answers from the stand-in; the machine may be loaded, so be generous.
constexpr int kWait = 30000;

/// The mark of the requests of the current test.
inline QString& runMark() {
    static QString mark;
    return mark;
}

/// Marks the requests sent from now on (by their client identifier), so that answers still on
/// their way for an earlier test's pages are not counted.
inline void newRun() {
    static int run = 0;
    runMark() = QStringLiteral("reading-test-%1").arg(++run);
    for (auto& entry : AppGlobal::appinfo) {
        if (entry.first == QLatin1String("oauth_id")) {
            entry.second = runMark();
            return;
        }
    }
    AppGlobal::appinfo.append({QStringLiteral("oauth_id"), runMark()});
}

/// The parameters of every request of `path` of this test the stand-in answered, in order.
inline std::vector<Json> paramsOf(const ShellTest::Fixture& fx, const char* path) {
    std::vector<Json> out;
    const Json mark = runMark().toStdString();
    for (const Json& e : fx.requests(path)) {
        Json params = e.value("params", Json::object());
        if (runMark().isEmpty() || params.value("oauth_id", Json()) == mark)
            out.push_back(std::move(params));
    }
    return out;
}

/// The "page" of each request of `path`.
inline QList<qint64> pagesOf(const ShellTest::Fixture& fx, const char* path) {
    QList<qint64> pages;
    for (const Json& p : paramsOf(fx, path))
        pages << p.value("page", qint64(-1));
    return pages;
}

/// Handlers of the stand-in replaced for one test; `restore` puts the demo's back.
class Routes {
public:
    using Wrapped =
        std::function<RouteTable::Reply(const RouteTable::Request&, const RouteTable::Handler&)>;

    explicit Routes(ShellTest::Fixture& fx) : m_fx(fx) {}

    /// Puts `handler` before the demo's handler of `path`.
    void wrap(const char* path, Wrapped handler) {
        auto it = m_saved.find(path);
        if (it == m_saved.end())
            it = m_saved.emplace(path, *m_fx.server->routes().find(path)).first;
        RouteTable::Handler demo = it->second;
        m_fx.server->routes().add(
            path, [demo, handler](const RouteTable::Request& r) { return handler(r, demo); });
    }
    /// The first request of this test for `page` of `path` fails (a refusal, no data); requests
    /// still on their way for an earlier test's pages do not count.
    void failPage(const char* path, int page) {
        const Json mark = runMark().toStdString();
        auto used = std::make_shared<std::atomic<bool>>(false);
        wrap(path,
             [mark, page, used](const RouteTable::Request& r, const RouteTable::Handler& demo) {
                 if (r.params.value("oauth_id", Json()) == mark &&
                     r.params.value("page", Json()) == Json(page) && !used->exchange(true))
                     return RouteTable::refuse("操作失败");
                 return demo(r);
             });
    }
    void restore() {
        for (const auto& [path, handler] : m_saved)
            m_fx.server->routes().add(path, handler);
        m_saved.clear();
    }

private:
    ShellTest::Fixture& m_fx;
    std::map<std::string, RouteTable::Handler> m_saved;
};

/// Routes opened through the jump hook, instead of the split view.
struct Jumps {
    QStringList routes;
    void install() {
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { routes << route; };
    }
};

} // namespace ReadingTest
