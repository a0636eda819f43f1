// HTML bodies opened in the body view, the way an article page opens one: in a window already
// shown, an article of 1 MB with 200 pictures from the stand-in, and bodies of 10,000 and 100,000
// nested elements; a short article in other words goes first, outside the figures, so that the
// interface thread has its fonts as in the program. For each: the time from the view's
// construction until its body is built and until it is laid out with every picture in place, the
// interface thread's longest event meanwhile (target: under 16 ms of processor time), the object
// sizes the layout asked for over the whole run counted in layouts of the whole body (one layout,
// and each arriving picture's own block once more: about two, however many pictures arrive) and the
// resident memory added.
#include "bench_standin.h"
#include "bench_support.h"

#include "build_settings.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "html_body/html_body_view.h"
#include "images/image_cache.h"
#include "net/enc_decrypt.h"
#include "store/kv_box.h"
#include "text/text_table.h"
#include "util/worker_pool.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr double kTargetMs = 16;
constexpr int kWidth = 760;

QByteArray picture(int i) {
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i * 37 % 360, 160, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return EncDecrypt::aesEncrypt(bytes, QByteArray(BuildSettings::mediaKey),
                                  QByteArray(BuildSettings::mediaIv))
        .value_or(QByteArray());
}

// About `bytes` of paragraphs, headings, emphasis and links, with `pictures` pictures among them.
QString article(StandinServer& server, qsizetype bytes, int pictures) {
    QString html;
    int paragraph = 0;
    int shown = 0;
    const QString sentence =
        QStringLiteral("清晨的街道还没有完全醒来，<b>咖啡馆</b>的灯已经亮了，"
                       "<a href=\"https://e.example/walk\">城市漫步</a>的人沿着河岸慢慢走着。 ");
    const qsizetype perPicture = bytes / (pictures + 1);
    while (html.toUtf8().size() < bytes || shown < pictures) {
        if (paragraph % 20 == 0)
            html += QStringLiteral("<h2>第%1节</h2>").arg(paragraph / 20 + 1);
        html += QStringLiteral("<p>") + sentence.repeated(4) + QStringLiteral("</p>");
        ++paragraph;
        if (shown < pictures && html.size() * 2 >= perPicture * (shown + 1)) {
            const std::string path = "/img/article-" + std::to_string(shown) + ".jpg";
            server.putFile(path, picture(shown).toStdString(), "application/octet-stream");
            html += QStringLiteral("<p><img src=\"%1\"></p>")
                        .arg(QString::fromStdString(server.filesUrl() + path));
            ++shown;
        }
    }
    return html;
}

QString nested(int depth) {
    static const char* const tags[] = {"div", "b", "i", "span", "em", "p", "u", "blockquote"};
    QString html;
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<%1>w%2 ").arg(QLatin1String(tags[i % 8])).arg(i);
    for (int i = depth - 1; i >= 0; --i)
        html += QStringLiteral("</%1>").arg(QLatin1String(tags[i % 8]));
    return html;
}

struct Result {
    double buildMs = 0;
    double shownMs = 0;
    double longestMs = 0;
    double longestCpuMs = 0;
    const char* longestReceiver = "";
    int longestType = 0;
    double fullLayouts = -1;
    double memoryMiB = 0;
    int pictures = 0;
};

// A short article in other words than the long one's: opened first, outside the figures, so
// that the interface thread has loaded its fonts, as the screens before an article have in the
// program, while the long article's own characters are still drawn for the first time.
QString warmUp() {
    const QString sentence =
        QStringLiteral("春天的山谷里<b>野花</b>开满了小路，<a href=\"https://e.example/hill\">远足"
                       "</a>的旅客在溪水边停下脚步。 ");
    QString html;
    for (int i = 0; i < 100; ++i)
        html += QStringLiteral("<h2>序%1</h2><p>").arg(i) + sentence.repeated(4) +
                QStringLiteral("</p>");
    return html;
}

Result open(QWidget& window, const QString& html, int pictures) {
    auto* timed = static_cast<Bench::TimedApplication*>(QCoreApplication::instance());
    ImageCache::instance().clear();
    QCoreApplication::processEvents();
    const double before = Bench::residentMiB();
    Result r;
    QElapsedTimer clock;
    timed->resetLongest();
    clock.start();
    // In a window that is already shown, as an article page opens in the program's window.
    auto view = std::make_unique<HtmlBodyView>(html, HtmlBodyStyle::article(), &window);
    view->setGeometry(0, 0, kWidth, 900);
    view->show();
    while (!view->isBuilt())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    r.buildMs = clock.nsecsElapsed() / 1e6;
    while ((view->picturesShown() < pictures || view->isLayingOut()) && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    view->repaint();
    r.shownMs = clock.nsecsElapsed() / 1e6;
    // Whatever else is queued (the last pictures' repaints).
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    r.longestMs = timed->longestMs();
    r.longestCpuMs = timed->longestCpuMs();
    r.longestReceiver = timed->longestReceiver();
    r.longestType = int(timed->longestType());
    r.pictures = view->picturesShown();
    r.memoryMiB = Bench::residentMiB() - before;
    const int objects = int(view->body().objects.size());
    if (objects > 0) {
        const auto queries = [&] {
            int n = 0;
            for (int i = 0; i < objects; ++i)
                n += view->sizeQueries(i);
            return n;
        };
        // One layout of the whole body at another width, as the unit.
        const int run = queries();
        view->resize(kWidth - 100, 900);
        while (view->isLayingOut())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        view->repaint();
        const int whole = queries() - run;
        r.fullLayouts = whole > 0 ? double(run) / whole : -1;
    }
    view.reset();
    HtmlBodyView::waitForBuilds(60000);
    return r;
}

void print(const char* name, qsizetype bytes, const Result& r, int pictures, bool* missed) {
    // Judged on processor time, as the other frame targets are: on a machine shared with other
    // programs the wall time also holds the time the thread waited for a core.
    const bool late = r.longestCpuMs >= kTargetMs;
    *missed = *missed || late;
    std::printf("%-28s %8.0f KiB  built %7.0f ms  shown %7.0f ms  longest event %6.1f ms "
                "(cpu %5.1f, %s %d)%s  object sizes asked %s whole layouts  memory %+6.1f MiB",
                name, double(bytes) / 1024, r.buildMs, r.shownMs, r.longestMs, r.longestCpuMs,
                r.longestReceiver, r.longestType, late ? " MISSED" : "",
                r.fullLayouts < 0 ? "-" : qPrintable(QString::number(r.fullLayouts, 'f', 1)),
                r.memoryMiB);
    if (pictures > 0)
        std::printf("  pictures %d/%d", r.pictures, pictures);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    Bench::TimedApplication app(argc, argv);
    Utils::loadJSON();
    const std::unique_ptr<StandinServer> standin = Bench::startStandin();
    if (!standin)
        return 1;
    StandinServer& server = *standin;
    if (!WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()))) {
        std::fprintf(stderr, "the worker pool did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    std::unique_ptr<KvBox> box = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                                             KvBox::OnCorrupt::RebuildEmpty);
    AppGlobal::imageCacheBox = box.get();

    std::printf("HTML bodies in the body view, %d px wide; longest interface-thread event target "
                "%.0f ms of processor time\n",
                kWidth, kTargetMs);
    bool missed = false;
    QWidget window;
    window.resize(kWidth, 900);
    window.show();
    open(window, warmUp(), 0);
    const QString big = article(server, 1 << 20, 200);
    print("article 1 MB, 200 pictures", big.toUtf8().size(), open(window, big, 200), 200, &missed);
    for (int depth : {10000, 100000}) {
        const QString html = nested(depth);
        const std::string name = std::to_string(depth) + " nested elements";
        print(name.c_str(), html.toUtf8().size(), open(window, html, 0), 0, &missed);
    }
    AppGlobal::imageCacheBox = nullptr;
    return missed ? 1 : 0;
}
