// A feed of 300 post cards paged from the stand-in through the frame's paged list widget, scrolled
// by its scroll bar 37 px every 16 ms: each time the bar reaches the end the footer asks for the
// next page. Reports the pages reached, the page requests the stand-in received more than once
// (there must be none) and the interface thread's longest event while it ran.
#include "bench_standin.h"
#include "bench_support.h"

#include "api/api_call.h"
#include "cards/utils_cards.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "lists/easy_pull_refresh.h"
#include "lists/json_list_model.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "text/text_table.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const char* kFeed = "/api/bench/paged_feed";
constexpr int kCards = 300;
constexpr int kPageSize = 15;

// A post as the community feed sends it; no pictures, so that the figures are the list's own.
Json post(int i) {
    return {{"id", 700000 + i},
            {"title", "第" + std::to_string(i + 1) + "条：优化了列表滚动与分页加载"},
            {"content_word",
             "这是第" + std::to_string(i + 1) + "条帖子的摘要，内容会在卡片上显示两行。"},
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
    int pages = 0;
    int rows = 0;
    bool ended = false;
    int requests = 0;
    int pagesAsked = 0;
    int duplicates = 0;
    double seconds = 0;
    double longestCpuMs = 0;
    double longestMs = 0;
    int longestType = 0;
    std::string longestReceiver;
    double firstCpuMs = 0;
    int firstType = 0;
    std::string firstReceiver;
    double lateMedian = 0;
    double lateMax = 0;
};

// One feed from its first page to its end, in a window of its own.
Round run(Bench::TimedApplication& app, StandinServer& server, QWidget& window) {
    server.log().clear();
    ListConfig config;
    config.limit = kPageSize;
    ListController controller(config, [](const Json& params, QObject* context, RawDone done) {
        ApiCall::postRaw(QString::fromLatin1(kFeed), params, context, std::move(done));
    });
    PagedList* list = controller.list();
    // A feed on a white page, as the home and label feeds stand.
    PagedListWidget::Options white;
    white.background = Qt::white;
    auto* feed = new PagedListWidget(
        list,
        [](RefreshListView* view) {
            ContentCardDelegate* delegate = Utils::postModuleUI(view);
            return delegate;
        },
        white);
    // The feed's own widget, deleted before its list at the end of the round.
    std::unique_ptr<PagedListWidget> owner(feed);
    window.layout()->addWidget(feed);
    feed->show();
    // Laying out the window around the new feed is the round's setting up, not its paging.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);

    app.resetLongest();
    Bench::Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    list->load();
    QScrollBar* bar = feed->listView()->verticalScrollBar();
    QTimer scroller;
    scroller.setTimerType(Qt::PreciseTimer);
    scroller.setInterval(16);
    QObject::connect(&scroller, &QTimer::timeout,
                     [&] { bar->setValue(std::min(bar->maximum(), bar->value() + 37)); });
    scroller.start();
    // Page 1 replaces the loading placeholder by the list: its longest event is kept apart from
    // those of the later pages.
    while (clock.elapsed() < 120000 && list->page() < 1 && !list->hasNetError())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    Round r;
    r.firstCpuMs = app.longestCpuMs();
    r.firstType = int(app.longestType());
    r.firstReceiver = app.longestReceiver();
    app.resetLongest();
    while (clock.elapsed() < 120000 && !list->isNoMore() && !list->hasNetError())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    r.seconds = clock.elapsed() / 1000.0;
    // A little longer at the end: a request sent twice would come in now.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    scroller.stop();
    heartbeat.stop();

    std::map<long long, int> asked;
    const auto entries = server.log().entriesFor(kFeed);
    for (const Json& entry : entries)
        ++asked[entry["params"].value("page", 0LL)];
    for (const auto& [page, times] : asked)
        r.duplicates += times - 1;
    r.pages = list->page();
    r.rows = list->model()->size();
    r.ended = list->isNoMore();
    r.requests = int(entries.size());
    r.pagesAsked = int(asked.size());
    r.longestCpuMs = app.longestCpuMs();
    r.longestMs = app.longestMs();
    r.longestType = int(app.longestType());
    r.longestReceiver = app.longestReceiver();
    r.lateMedian = Bench::percentile(heartbeat.lateness(), 50);
    r.lateMax = Bench::maxOf(heartbeat.lateness());
    return r;
}

} // namespace

int main(int argc, char** argv) {
    Bench::TimedApplication app(argc, argv);
    Utils::loadJSON();
    const std::unique_ptr<StandinServer> standin = Bench::startStandin();
    if (!standin)
        return 1;
    StandinServer& server = *standin;
    AppGlobal::currentLine = QString::fromStdString(server.lineUrl(0));
    server.routes().add(kFeed, [](const RouteTable::Request& r) {
        const long long page = std::max(1LL, r.params.value("page", 1LL));
        Json list = Json::array();
        for (long long i = (page - 1) * kPageSize;
             i < std::min<long long>(kCards, page * kPageSize); ++i)
            list.push_back(post(int(i)));
        return RouteTable::ok({{"list", list}});
    });

    // One window for both rounds: its first showing is not the list's work.
    QWidget window;
    window.resize(1138, 761);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    // The first round warms the connection, the fonts and the code paths, outside the figures.
    run(app, server, window);
    const Round r = run(app, server, window);
    std::printf("A feed of %d post cards in pages of %d through PagedListWidget over the stand-in, "
                "scrolled by its scroll bar 37 px every 16 ms; offscreen, window 1138x761 (second "
                "of two rounds):\n",
                kCards, kPageSize);
    std::printf("  pages reached %d (the last one empty, which ends the feed), rows %d, in %.1f s; "
                "page requests %d for %d pages, duplicate page requests %d\n",
                r.pages, r.rows, r.seconds, r.requests, r.pagesAsked, r.duplicates);
    std::printf("  page 1 shown in place of the loading placeholder: longest interface-thread "
                "event %.2f ms of processor time (event type %d to a %s)\n",
                r.firstCpuMs, r.firstType, r.firstReceiver.c_str());
    std::printf("  pages 2 to %d: longest interface-thread event %.2f ms of processor time (%.2f "
                "ms wall, event "
                "type %d to a %s); heartbeat late median %.2f ms, max %.2f ms\n",
                r.pages, r.longestCpuMs, r.longestMs, r.longestType, r.longestReceiver.c_str(),
                r.lateMedian, r.lateMax);
    const bool met = r.rows == kCards && r.ended && r.duplicates == 0 &&
                     std::max(r.firstCpuMs, r.longestCpuMs) < 4.0;
    std::printf("  target (all %d rows, no duplicate page request, every event under 4 ms of "
                "processor time): %s\n",
                kCards, met ? "met" : "MISSED");
    return met ? 0 : 2;
}
