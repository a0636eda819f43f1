// A feed of painted cards in the program's list view: the first paint of 10,000 cards against
// that of 100, the repaint while scrolling, and the memory the 10,000 cards take (pictures
// aside: covers are placeholders here).
#include "bench_support.h"

#include "util/card_delegate.h"
#include "util/json_list_model.h"
#include "util/net_image_painter.h"
#include "views/refresh_list_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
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

// A post as the community feed sends it, every field of its kind.
Json post(int i) {
    Json user = {{"aff", 100000 + i},
                 {"nickname", "用户" + std::to_string(i)},
                 {"thumb", "https://img.orvane.test/avatar/" + std::to_string(i % 500) + ".jpg"},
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

// The post card: title of one or two lines, excerpt, author and counts, cover on the right.
class PostCard : public CardDelegate {
public:
    PostCard(QAbstractItemView* view) : CardDelegate(view), m_pictures(new NetImagePainter(view)) {
        m_title.setPixelSize(16);
        m_title.setWeight(QFont::Medium);
        m_small.setPixelSize(12);
    }
    mutable int paints = 0;

    int cardHeight(const Json& item, int width) const override {
        const QString title = QString::fromStdString(item.value("title", ""));
        const int textWidth = width - kCover - 3 * kPad;
        const int lines = QFontMetrics(m_title).horizontalAdvance(title) > textWidth ? 2 : 1;
        return kPad + lines * 22 + 6 + 18 + 6 + 16 + kPad;
    }

    void paintCard(QPainter* p, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override {
        ++paints;
        p->fillRect(rect, Qt::white);
        const QRect cover(rect.right() - kPad - kCover, rect.top() + kPad, kCover, kCover * 3 / 4);
        // No address: the placeholder box, as a cover still on its way.
        m_pictures->paint(p, cover, QString(), index, BoxFit::Cover, 4);
        const int textWidth = rect.width() - kCover - 3 * kPad;
        const QString title = QString::fromStdString(item.value("title", ""));
        p->setFont(m_title);
        p->setPen(QColor(0x1F, 0x1F, 0x1F));
        const int lines = cardHeight(item, rect.width()) > kPad * 2 + 22 + 46 ? 2 : 1;
        QRect titleBox(rect.left() + kPad, rect.top() + kPad, textWidth, lines * 22);
        p->drawText(titleBox, Qt::TextWordWrap,
                    QFontMetrics(m_title).elidedText(title, Qt::ElideRight, textWidth * lines));
        p->setFont(m_small);
        p->setPen(QColor(0x99, 0x99, 0x99));
        const QRect excerpt(titleBox.left(), titleBox.bottom() + 6, textWidth, 18);
        p->drawText(
            excerpt, Qt::TextSingleLine,
            QFontMetrics(m_small).elidedText(QString::fromStdString(item.value("content_word", "")),
                                             Qt::ElideRight, textWidth));
        const Json& user = item["user"];
        const QString meta = QString::fromStdString(user.value("nickname", "")) +
                             QStringLiteral("  评论 %1  浏览 %2  点赞 %3")
                                 .arg(item.value("comment_num", 0))
                                 .arg(item.value("view_num", 0))
                                 .arg(item.value("like_num", 0));
        p->drawText(QRect(excerpt.left(), excerpt.bottom() + 6, textWidth, 16), Qt::TextSingleLine,
                    meta);
        p->fillRect(QRect(rect.left() + kPad, rect.bottom(), rect.width() - 2 * kPad, 1),
                    QColor(0xF5, 0xF5, 0xF5));
    }

private:
    static constexpr int kPad = 12;
    static constexpr int kCover = 112;
    QFont m_title;
    QFont m_small;
    NetImagePainter* m_pictures;
};

struct Feed {
    std::unique_ptr<QWidget> window;
    RefreshListView* view = nullptr;
    PostCard* card = nullptr;
};

Feed makeFeed() {
    Feed f;
    f.window = std::make_unique<QWidget>();
    f.window->resize(1138, 761);
    auto* layout = new QVBoxLayout(f.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    f.view = new RefreshListView;
    f.card = new PostCard(f.view);
    f.view->setItemDelegate(f.card);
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
    spin([&] { return f.card->paints > 0; });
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

} // namespace

int main(int argc, char** argv) {
    Bench::TimedApplication app(argc, argv);

    // Warm fonts and code paths once.
    {
        std::unique_ptr<JsonListModel> warm = feedModel(100, true);
        firstPaintMs(warm.get());
    }

    // Memory first, before other feeds have come and gone: 10,000 cards in the model and the
    // list, laid out, drawn and scrolled through.
    const double before = Bench::residentMiB();
    auto model = std::make_unique<JsonListModel>();
    model->replace(posts(10000));
    Feed f = makeFeed();
    f.view->setModel(model.get());
    f.window->show();
    QElapsedTimer layoutClock;
    layoutClock.start();
    spin([&] { return f.card->paints > 0; });
    // The rows not drawn are measured in idle slices of at most 2 ms.
    spin([&] { return f.view->measuredRows() == model->size(); });
    const double layoutMs = layoutClock.nsecsElapsed() / 1e6;
    QScrollBar* bar = f.view->verticalScrollBar();
    std::vector<double> repaint;
    for (int step = 0; step < 600; ++step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + 37);
        f.view->viewport()->repaint();
        repaint.push_back(t.nsecsElapsed() / 1e6);
    }
    // Jumps far down the list and back, as a scroll-bar drag makes.
    std::vector<double> jumps;
    for (int step = 0; step < 50; ++step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->maximum() * ((step * 7) % 50) / 50);
        f.view->viewport()->repaint();
        jumps.push_back(t.nsecsElapsed() / 1e6);
    }
    QCoreApplication::processEvents();
    const double after = Bench::residentMiB();
    f.window.reset();
    model.reset();

    const double small = medianFirstPaint(100, true);
    const double large = medianFirstPaint(10000, true);
    const double smallCold = medianFirstPaint(100, false);
    const double largeCold = medianFirstPaint(10000, false);

    std::printf("Feed of painted post cards (variable heights), offscreen, window 1138x761; "
                "medians of 7 runs:\n");
    std::printf("  first paint, rows measured as they came:   100 cards %6.2f ms, 10,000 cards "
                "%6.2f ms (%.2fx)\n",
                small, large, large / small);
    std::printf("  first paint, no row measured before:       100 cards %6.2f ms, 10,000 cards "
                "%6.2f ms (%.2fx)\n",
                smallCold, largeCold, largeCold / smallCold);
    std::printf("  10,000 new rows all measured (idle slices): %.1f ms after showing\n", layoutMs);
    std::printf("  repaint while scrolling (37 px steps):     median %.2f ms, p95 %.2f ms, max "
                "%.2f ms (%zu frames)\n",
                Bench::percentile(repaint, 50), Bench::percentile(repaint, 95),
                Bench::maxOf(repaint), repaint.size());
    std::printf("  repaint after a jump (scroll-bar drag):    median %.2f ms, max %.2f ms\n",
                Bench::percentile(jumps, 50), Bench::maxOf(jumps));
    std::printf("  memory for 10,000 cards:                   %.1f MiB (%.2f KiB a card)\n",
                after - before, (after - before) * 1024 / 10000);
    const bool ok = large <= 1.5 * small && largeCold <= 1.5 * smallCold &&
                    Bench::percentile(repaint, 50) < 4.0 && after - before < 40.0;
    std::printf("Targets: first paint at most 1.5x, median repaint under 4 ms, memory under 40 "
                "MiB: %s\n",
                ok ? "met" : "MISSED");
    return ok ? 0 : 2;
}
