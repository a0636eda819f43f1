#pragma once

// What the reading screens' tests share beyond the shell fixture: the requests of one path as
// the stand-in deciphered them, and waits long enough for a loaded machine.
#include "global/app_global.h"
#include "shell_test_support.h"

#include <QStringList>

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

/// Routes opened through the jump hook, instead of the split view.
struct Jumps {
    QStringList routes;
    void install() {
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { routes << route; };
    }
};

} // namespace ReadingTest
