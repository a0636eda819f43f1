// A feed of the program's painted post cards in its list view: the first paint of 10,000 cards
// against that of 100, the repaint while scrolling, and the memory the 10,000 cards take
// (pictures aside: with no addresses every picture is its grey box); then the repaint of the same
// feed while every picture is still loading, so that each shows its moving placeholder.
#include "bench_support.h"

#include "cards/utils_cards.h"
#include "images/image_request_async.h"
#include "lists/json_list_model.h"
#include "lists/refresh_list_view.h"

#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kTitles[] = {
    "今天的更新：修复了若干问题，优化了列表滚动与图片加载",
    "周末去哪儿玩？城市近郊的十个好去处推荐",
    "新手入门指南",
    "关于社区规则的一些说明，请大家在发帖前务必阅读一遍，谢谢配合",
    "一张图看懂本周热点",
};

// Pictures are left out of these figures: with no address every picture is its placeholder.
bool g_noPictures = false;

std::string picture(const std::string& url) {
    return g_noPictures ? std::string() : url;
}

// A post as the community feed sends it, every field of its kind.
Json post(int i) {
    Json user = {
        {"aff", 100000 + i},
        {"nickname", "用户" + std::to_string(i)},
        {"thumb", picture("https://img.orvane.test/avatar/" + std::to_string(i % 500) + ".jpg")},
        {"vip_bg", ""},
        {"auth_status", i % 7 == 0 ? 1 : 0},
        {"post_club_id", 0}};
    Json medias = Json::array();
    for (int m = 0; m < i % 4; ++m)
        medias.push_back({{"type", 1},
                          {"media_url", "https://img.orvane.test/post/" + std::to_string(i) + "_" +
                                            std::to_string(m) + ".jpg"}});
    return {
        {"id", 500000 + i},
        {"title", kTitles[i % 5]},
        {"content_word", "这是第" + std::to_string(i) + "条帖子的摘要，内容会在卡片上显示两行。"},
        {"created_at", "2025-12-01 12:00:00"},
        {"comment_num", i % 97},
        {"view_num", 1000 + i * 7 % 90000},
        {"like_num", i % 331},
        {"is_fans", 0},
        {"is_best", i % 11 == 0 ? 1 : 0},
        {"status", 1},
        {"user", user},
        {"topic", {{"id", i % 20}, {"name", "话题" + std::to_string(i % 20)}}},
        {"medias", medias}};
}

// Counts the frames the list draws.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Feed {
    std::unique_ptr<QWidget> window;
    RefreshListView* view = nullptr;
    PaintCounter* frames = nullptr;
    // Rows drawn so far.
    std::function<int()> paints;
};

Feed makeFeed() {
    Feed f;
    f.window = std::make_unique<QWidget>();
    f.window->resize(1138, 761);
    auto* layout = new QVBoxLayout(f.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    f.view = new RefreshListView;
    Utils::postModuleUI(f.view);
    f.frames = new PaintCounter;
    f.frames->setParent(f.view);
    f.view->viewport()->installEventFilter(f.frames);
    // A frame that shows rows: a paint after the rows are there.
    PaintCounter* frames = f.frames;
    RefreshListView* view = f.view;
    f.paints = [frames, view] {
        return view->model() && view->model()->rowCount() > 0 ? frames->paints : 0;
    };
    layout->addWidget(f.view);
    return f;
}

void spin(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

std::vector<Json> posts(int n) {
    std::vector<Json> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(post(i));
    return out;
}

// A model of `cards` posts; with `measured`, a list has shown them all once at this width, as
// a feed that grew page by page has (each page's rows were measured as they came).
std::unique_ptr<JsonListModel> feedModel(int cards, bool measured) {
    auto model = std::make_unique<JsonListModel>();
    model->replace(posts(cards));
    if (measured) {
        Feed f = makeFeed();
        f.view->setModel(model.get());
        f.window->show();
        spin([&] { return f.view->measuredRows() == cards; });
    }
    return model;
}

// From the list being given its rows to the end of the first frame that shows them.
double firstPaintMs(JsonListModel* model) {
    Feed f = makeFeed();
    f.window->show();
    spin([&] { return f.window->isVisible(); });
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    f.view->setModel(model);
    const int before = f.paints();
    spin([&] { return f.paints() > before; });
    return t.nsecsElapsed() / 1e6;
}

double medianFirstPaint(int cards, bool measured) {
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        std::unique_ptr<JsonListModel> model = feedModel(cards, measured);
        runs.push_back(firstPaintMs(model.get()));
    }
    return Bench::percentile(runs, 50);
}

struct Figures {
    double small = 0, large = 0, smallCold = 0, largeCold = 0;
    double layoutMs = 0, memory = 0;
    std::vector<double> repaint, jumps;
    bool ok() const {
        return large <= 1.5 * small && largeCold <= 1.5 * smallCold &&
               Bench::percentile(repaint, 50) < 4.0 && memory < 40.0;
    }
};

Figures measureFeed() {
    Figures out;
    // Warm fonts and code paths once.
    {
        std::unique_ptr<JsonListModel> warm = feedModel(100, true);
        firstPaintMs(warm.get());
    }

    // Memory first, before other feeds have come and gone: 10,000 cards in the model and the
    // list, drawn, measured and scrolled through.
    const double before = Bench::residentMiB();
    auto model = std::make_unique<JsonListModel>();
    model->replace(posts(10000));
    Feed f = makeFeed();
    f.view->setModel(model.get());
    f.window->show();
    QElapsedTimer layoutClock;
    layoutClock.start();
    spin([&] { return f.paints() > 0; });
    // The rows not drawn are measured in idle slices of at most 2 ms.
    spin([&] { return f.view->measuredRows() == model->size(); });
    out.layoutMs = layoutClock.nsecsElapsed() / 1e6;
    QScrollBar* bar = f.view->verticalScrollBar();
    for (int step = 0; step < 600; ++step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + 37);
        f.view->viewport()->repaint();
        out.repaint.push_back(t.nsecsElapsed() / 1e6);
    }
    // Jumps far down the list and back, as a scroll-bar drag makes.
    for (int step = 0; step < 50; ++step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->maximum() * ((step * 7) % 50) / 50);
        f.view->viewport()->repaint();
        out.jumps.push_back(t.nsecsElapsed() / 1e6);
    }
    QCoreApplication::processEvents();
    out.memory = Bench::residentMiB() - before;
    f.window.reset();
    model.reset();

    out.small = medianFirstPaint(100, true);
    out.large = medianFirstPaint(10000, true);
    out.smallCold = medianFirstPaint(100, false);
    out.largeCold = medianFirstPaint(10000, false);
    return out;
}

struct Loading {
    std::vector<double> repaint, still;
    int animationFrames = 0;
    bool ok() const { return Bench::percentile(repaint, 50) < 4.0; }
};

// The feed with addresses whose downloads never end: the one worker of the picture pool is kept
// busy, so every picture on screen stays a placeholder (a shimmer) for the whole run.
Loading measureLoading() {
    Loading out;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore release;
    pool.start([&release] { release.acquire(); });
    ImageRequestAsync::setPool(&pool);
    g_noPictures = false;
    {
        auto model = std::make_unique<JsonListModel>();
        model->replace(posts(10000));
        Feed f = makeFeed();
        f.view->setModel(model.get());
        f.window->show();
        spin([&] { return f.paints() > 0; });
        spin([&] { return f.view->measuredRows() == model->size(); });
        // Let the placeholders run a while before the figures.
        QElapsedTimer settle;
        settle.start();
        spin([&] { return settle.elapsed() > 300; });
        QScrollBar* bar = f.view->verticalScrollBar();
        for (int step = 0; step < 600; ++step) {
            QElapsedTimer t;
            t.start();
            bar->setValue(bar->value() + 37);
            f.view->viewport()->repaint();
            out.repaint.push_back(t.nsecsElapsed() / 1e6);
        }
        // On a still screen the placeholders ask for their frames by themselves.
        const int before = f.frames->paints;
        QElapsedTimer idle;
        idle.start();
        spin([&] { return idle.elapsed() >= 1000; });
        out.animationFrames = f.frames->paints - before;
        // What one whole redraw of that screen costs, placeholders at other moments each time.
        for (int step = 0; step < 60; ++step) {
            QElapsedTimer t;
            t.start();
            f.view->viewport()->repaint();
            out.still.push_back(t.nsecsElapsed() / 1e6);
            QElapsedTimer gap;
            gap.start();
            spin([&] { return gap.elapsed() >= 7; });
        }
        f.window.reset();
    }
    g_noPictures = true;
    pool.clear();
    release.release();
    pool.waitForDone();
    ImageRequestAsync::setPool(nullptr);
    return out;
}

void print(const Loading& f) {
    std::printf("The same feed, every picture still loading (moving placeholders):\n");
    std::printf("  repaint while scrolling (37 px steps):     median %.2f ms, p95 %.2f ms, max "
                "%.2f ms (%zu frames)\n",
                Bench::percentile(f.repaint, 50), Bench::percentile(f.repaint, 95),
                Bench::maxOf(f.repaint), f.repaint.size());
    std::printf("  still screen: %d frames drawn in 1 s by the placeholders; a whole redraw: "
                "median %.2f ms, max %.2f ms\n",
                f.animationFrames, Bench::percentile(f.still, 50), Bench::maxOf(f.still));
    std::printf("  target (median repaint under 4 ms): %s\n\n", f.ok() ? "met" : "MISSED");
}

void print(const char* title, const Figures& f) {
    std::printf("%s; offscreen, window 1138x761; medians of 7 runs:\n", title);
    std::printf("  first paint, rows measured as they came:   100 cards %6.2f ms, 10,000 cards "
                "%6.2f ms (%.2fx)\n",
                f.small, f.large, f.large / f.small);
    std::printf("  first paint, no row measured before:       100 cards %6.2f ms, 10,000 cards "
                "%6.2f ms (%.2fx)\n",
                f.smallCold, f.largeCold, f.largeCold / f.smallCold);
    std::printf("  10,000 new rows all measured (idle slices): %.1f ms after showing\n",
                f.layoutMs);
    std::printf("  repaint while scrolling (37 px steps):     median %.2f ms, p95 %.2f ms, max "
                "%.2f ms (%zu frames)\n",
                Bench::percentile(f.repaint, 50), Bench::percentile(f.repaint, 95),
                Bench::maxOf(f.repaint), f.repaint.size());
    std::printf("  repaint after a jump (scroll-bar drag):    median %.2f ms, max %.2f ms\n",
                Bench::percentile(f.jumps, 50), Bench::maxOf(f.jumps));
    std::printf("  memory for 10,000 cards:                   %.1f MiB (%.2f KiB a card)\n",
                f.memory, f.memory * 1024 / 10000);
    std::printf("  targets (first paint at most 1.5x, median repaint under 4 ms, memory under "
                "40 MiB): %s\n\n",
                f.ok() ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    Bench::TimedApplication app(argc, argv);
    g_noPictures = true;

    const Figures feed = measureFeed();
    print("Feed of the program's post cards (Utils::postModuleUI, variable heights)", feed);
    const Loading loading = measureLoading();
    print(loading);
    return feed.ok() && loading.ok() ? 0 : 2;
}
