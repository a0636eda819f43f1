// Large replies arriving while a feed scrolls: the list scrolls by 37 px every 16 ms while
// replies of about 1 MB come in through the service client; the interface thread's longest event
// (processor time) and the heartbeat's lateness, beside the same scroll with no replies.
#include "bench_standin.h"
#include "bench_support.h"

#include "api/api_call.h"
#include "cards/utils_cards.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "lists/json_list_model.h"
#include "lists/refresh_list_view.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Compares how long single events hold the interface thread while a list scrolls, with and without
// large JSON replies coming in. main builds one reply body of about 1 MiB for the route and 2,000
// rows for the model, then runs scroll three times on the same view: once to warm up, once quiet
// and once with replies. scroll drives both the timer that moves the list and the chain of
// requests from one event loop, and returns its figures as a Round. The exit code rests on the run
// with replies.
const char* kBig = "/api/bench/big";
constexpr int kReplies = 24;
constexpr int kInFlight = 4;

// Builds one card's data for both the reply body and the rows on screen. The numbers vary with i
// through remainders: i = 1999 gives 1000 + 13993 = 14993 views, and each eleventh post is marked
// best. The empty medias list names no pictures to load.
Json post(int i) {
    return {
        {"id", 500000 + i},
        {"title", "今天的更新：修复了若干问题，优化了列表滚动与图片加载 " + std::to_string(i)},
        {"content_word", "这是第" + std::to_string(i) + "条帖子的摘要，内容会在卡片上显示两行。"},
        {"created_at", "2025-12-01 12:00:00"},
        {"comment_num", i % 97},
        {"view_num", 1000 + i * 7 % 90000},
        {"like_num", i % 331},
        {"is_fans", 0},
        {"is_best", i % 11 == 0 ? 1 : 0},
        {"status", 1},
        {"user", {{"aff", 100000 + i}, {"nickname", "用户" + std::to_string(i)}}},
        {"topic", {{"id", i % 20}, {"name", "话题" + std::to_string(i % 20)}}},
        {"medias", Json::array()}};
}

struct Round {
    double longestCpuMs = 0;
    double longestMs = 0;
    double lateMedian = 0;
    double lateMax = 0;
    int replies = 0;
    int longestType = 0;
};

// Runs one measured scroll. Without replies it lasts 3 seconds; with them it ends once 24 usable
// replies have arrived, or after 60 seconds if they don't.
Round scroll(Bench::TimedApplication& app, RefreshListView* view, bool withReplies) {
    int sent = 0, arrived = 0;
    QObject context;
    // Each reply sends the next request, so the four calls made at the start keep up to four in
    // flight until 24 have been sent. It is a std::function so that the callback can call it again
    // by name, and it captures the counters by reference, which ties it to this function's locals.
    std::function<void()> sendOne = [&] {
        if (sent >= kReplies)
            return;
        ++sent;
        ApiCall::postRaw(QString::fromLatin1(kBig), Json{{"page", sent}}, &context,
                         [&](std::optional<RawResponseModel> reply) {
                             // Counts a reply only when it is present and its data is an object.
                             // The next request goes out either way, so a failed reply doesn't
                             // stop the chain but leaves the count short of 24.
                             arrived += reply && reply->data.is_object() ? 1 : 0;
                             sendOne();
                         });
    };
    Bench::Heartbeat heartbeat;
    QScrollBar* bar = view->verticalScrollBar();
    QTimer scroller;
    scroller.setTimerType(Qt::PreciseTimer);
    scroller.setInterval(16);
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        // Jumps back to the top when the next step would reach the end. With a maximum of 1000,
        // 962 moves to 999, and from there 1036 is too far, so the bar returns to 0.
        bar->setValue(bar->value() + 37 >= bar->maximum() ? 0 : bar->value() + 37);
        // repaint draws at once instead of queueing an update, so moving and painting fall within
        // the same timer event and are timed as one.
        view->viewport()->repaint();
    });
    app.resetLongest();
    heartbeat.start();
    scroller.start();
    QElapsedTimer clock;
    clock.start();
    if (withReplies)
        for (int i = 0; i < kInFlight; ++i)
            sendOne();
    // With replies: until every reply has arrived; without: as long as that took, at least 3 s.
    while (clock.elapsed() < 60000 && (withReplies ? arrived < kReplies : clock.elapsed() < 3000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    scroller.stop();
    heartbeat.stop();
    Round r;
    r.longestCpuMs = app.longestCpuMs();
    r.longestMs = app.longestMs();
    r.lateMedian = Bench::percentile(heartbeat.lateness(), 50);
    r.lateMax = Bench::maxOf(heartbeat.lateness());
    r.replies = arrived;
    r.longestType = int(app.longestType());
    return r;
}

} // namespace

int main(int argc, char** argv) {
    Bench::TimedApplication app(argc, argv);
    const std::unique_ptr<StandinServer> standin = Bench::startStandin();
    if (!standin)
        return 1;
    StandinServer& server = *standin;
    AppGlobal::currentLine = QString::fromStdString(server.lineUrl(0));

    Json list = Json::array();
    // Adds posts until the list's text reaches 1 MiB, so it overshoots by less than one post. The
    // whole list is written out again at each step, which is slow but happens before anything is
    // timed.
    for (int i = 0; list.dump().size() < 1024 * 1024; ++i)
        list.push_back(post(i));
    const size_t bytes = list.dump().size();
    // The handler captures the list by value and so keeps a copy of its own.
    server.routes().add(kBig, [list](const RouteTable::Request&) {
        return RouteTable::ok({{"list", list}});
    });

    // Declared before the window, so the window and its view are destroyed while the model they
    // point to still exists.
    auto model = std::make_unique<JsonListModel>();
    std::vector<Json> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back(post(i));
    model->replace(std::move(rows));
    QWidget window;
    window.resize(1138, 761);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new RefreshListView;
    Utils::postModuleUI(view);
    view->setModel(model.get());
    layout->addWidget(view);
    window.show();
    // Warm the connection, the code paths and the row heights once, outside the figures.
    scroll(app, view, true);

    const Round quiet = scroll(app, view, false);
    const Round busy = scroll(app, view, true);
    std::printf("Replies of %.2f MiB (%d, %d in flight) while 2,000 post cards scroll 37 px every "
                "16 ms; offscreen, window 1138x761:\n",
                double(bytes) / (1024.0 * 1024.0), kReplies, kInFlight);
    for (const auto& [name, r] : {std::pair{"no replies", quiet}, std::pair{"replies", busy}})
        std::printf("  %-10s longest interface-thread event %.2f ms of processor time (%.2f ms "
                    "wall); heartbeat late median %.2f ms, max %.2f ms; replies read %d; longest "
                    "event of type %d\n",
                    name, r.longestCpuMs, r.longestMs, r.lateMedian, r.lateMax, r.replies,
                    r.longestType);
    // The quiet run is printed for comparison and not judged. The limit applies to processor time,
    // so moments when the system ran something else don't count against the target.
    const bool met = busy.replies == kReplies && busy.longestCpuMs < 4.0;
    std::printf("  target (every reply read, longest event under 4 ms of processor time): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 2;
}
