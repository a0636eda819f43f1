// The picture pipeline against the stand-in over real TLS: how late a 16 ms heartbeat on the
// interface thread comes while a grid of 60 covers loads (cold, from the box after a restart,
// from memory), how many downloads the stand-in answers at once, and the throughput with 1, 3
// and 7 workers.
#include "bench_standin.h"
#include "bench_support.h"

#include "build_settings.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "images/image_box.h"
#include "images/image_cache.h"
#include "images/image_request_async.h"
#include "images/netimage_tool.h"
#include "net/enc_decrypt.h"
#include "store/kv_box.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Makes JPEG covers from fixed seeds, enciphers them and registers them with a local server, then
// drives the picture widgets and the request layer against it and gives the verdict as the exit
// code. serveCovers supplies the URLs, loadGrid times one window of widgets, throughput times bare
// requests on a pool of its own, and main chains them and prints. The phases share the memory
// cache, the box, the request log and the counters, so their order and the resets between them
// decide what each figure means. main never calls exec: waitUntil and settle turn the event loop
// instead.
constexpr int kCovers = 60;
constexpr int kColumns = 10;
constexpr int kCoverW = 105;
constexpr int kCoverH = 140;
// Each cover answer is held this long by the stand-in, as a distant image host would.
constexpr int kHostLatencyMs = 20;

// A cover as the hosts serve them: a 600 x 800 JPEG with enough detail to weigh ~100 KB.
QByteArray coverJpeg(int seed) {
    QImage image(600, 800, QImage::Format_RGB32);
    // A fixed seed per cover draws the same picture in each run, so figures of different runs rest
    // on the same load; neighbouring covers get different seeds and so different pictures.
    QRandomGenerator rng(quint32(seed + 1));
    QPainter p(&image);
    QLinearGradient g(0, 0, 600, 800);
    g.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 160, 230));
    g.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 200, 120));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 180, int(rng.bounded(256)), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(600.0), rng.bounded(800.0)), rng.bounded(40.0),
                      rng.bounded(40.0));
    }
    // Painting has to be finished before the image is read for encoding below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// When the encryption gives no value the result is an empty array, not an error, and serveCovers
// would then register an empty body under that path.
QByteArray encipher(const QByteArray& plain) {
    return EncDecrypt::aesEncrypt(plain, QByteArray(BuildSettings::mediaKey),
                                  QByteArray(BuildSettings::mediaIv))
        .value_or(QByteArray());
}

// Polls the condition between short turns of the event loop, because the results it waits for are
// delivered as events on this same thread; a plain sleep would block them. processEvents returns
// at once when nothing is pending, so this loop spins. It also returns without any sign when the
// timeout passes, so callers have to look at their own figures to tell the two cases apart.
void waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Turns the event loop for a fixed time with no condition, for work such as layout and painting
// that has no end to ask about.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// paths and urls run in parallel: entry i of both is the same cover, once as the server's log
// knows it and once as the client asks for it. bytes adds up the enciphered bodies, not the plain
// JPEGs.
struct Covers {
    std::vector<std::string> paths;
    std::vector<QString> urls;
    qint64 bytes = 0;
};

// Registers count covers under the given prefix. The prefix decides whether the caches have met
// the URLs before, so a phase that is to download needs one not used earlier in the run.
Covers serveCovers(StandinServer& server, const std::vector<QByteArray>& enciphered,
                   const std::string& prefix, int count, int latencyMs) {
    Covers c;
    for (int i = 0; i < count; ++i) {
        const std::string path = "/covers/" + prefix + "/" + std::to_string(i) + ".jpg";
        // The bodies repeat when count is larger than their number: with 60 bodies, cover 60 of a
        // throughput run carries body 0 again, but under a path of its own, so it is still a
        // distinct URL.
        const QByteArray& body = enciphered[size_t(i) % enciphered.size()];
        server.putFile(path, body.toStdString(), "image/jpeg");
        server.setFileDelay(path, latencyMs);
        c.paths.push_back(path);
        c.urls.push_back(QString::fromStdString(server.filesUrl() + path));
        c.bytes += body.size();
    }
    return c;
}

// Adds up the log entries of each path since the log was last cleared. A cover fetched twice
// counts twice, which is how a duplicate download shows up in the totals.
int requestsFor(StandinServer& server, const Covers& c) {
    int n = 0;
    for (const std::string& p : c.paths)
        n += int(server.log().entriesFor(p).size());
    return n;
}

struct GridResult {
    double loadMs = 0;
    double assignMs = 0;
    double lateMax = 0;
    double lateP99 = 0;
    double lateMedian = 0;
    // Wall time of the longest event, beside the processor time kept in the next field. A wall
    // figure far above the processor figure points to a thread that was waiting or not scheduled
    // rather than computing.
    double longestEventMs = 0;
    double longestEventCpuMs = 0;
    int longestEventType = 0;
    int requests = 0;
    int peakInFlight = 0;
    ImageRequestAsync::Counters counters;
};

// Shows a grid of empty covers, lets it settle, then gives every cover its address and
// measures until the last picture is shown and drawn.
GridResult loadGrid(StandinServer& server, const Covers& covers) {
    QWidget window;
    // Comes to 10 * 111 + 12 = 1122 by 6 * 146 + 12 = 888 pixels, sized for all 60 covers to show
    // without scrolling. The row count is a whole division, so kCovers should stay a multiple of
    // kColumns.
    window.resize(kColumns * (kCoverW + 6) + 12, (kCovers / kColumns) * (kCoverH + 6) + 12);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(6);
    std::vector<NetImageTool*> views;
    for (int i = 0; i < kCovers; ++i) {
        views.push_back(new NetImageTool(QString(), kCoverW, kCoverH, BoxFit::Cover, 4));
        // The grid is the window's layout, so adding a view makes it a child of the window. The
        // raw pointers in views stay valid until the window goes at the end of this function.
        grid->addWidget(views.back(), i / kColumns, i % kColumns);
    }
    window.show();
    settle(300);

    // The log, the peak and the counters outlive one grid, so they are reset here, after the empty
    // window has settled and before the first URL is given; otherwise the figures of the previous
    // phase would be carried into this one.
    server.log().clear();
    server.resetFilesInFlightPeak();
    ImageRequestAsync::resetCounters();
    Bench::Heartbeat beat;
    QElapsedTimer clock;
    // The cast is unchecked and holds because main creates its application object as a
    // Bench::TimedApplication.
    auto* timed = static_cast<Bench::TimedApplication*>(QCoreApplication::instance());
    GridResult r;
    beat.start();
    clock.start();
    timed->resetLongest();
    for (int i = 0; i < kCovers; ++i)
        views[size_t(i)]->setUrl(covers.urls[size_t(i)]);
    // The setUrl calls run directly in this function and not inside an event, so their cost gets a
    // figure of its own.
    r.assignMs = clock.nsecsElapsed() / 1e6;
    waitUntil([&] {
        return std::none_of(views.begin(), views.end(), [](auto* v) { return v->isLoading(); });
    });
    r.loadMs = clock.nsecsElapsed() / 1e6;
    // The last pictures are drawn in the frames after they arrived.
    settle(250);
    // The heartbeat runs through the settling above so that late drawing counts towards lateness,
    // while loadMs was taken before it and leaves those 250 ms out.
    beat.stop();
    r.longestEventMs = timed->longestMs();
    r.longestEventCpuMs = timed->longestCpuMs();
    r.longestEventType = int(timed->longestType());
    r.lateMax = Bench::maxOf(beat.lateness());
    r.lateP99 = Bench::percentile(beat.lateness(), 99);
    r.lateMedian = Bench::percentile(beat.lateness(), 50);
    // Flushed after the clock and the heartbeat have been read, so the time this takes enters none
    // of the timings.
    ImageBox::instance().flush();
    r.requests = requestsFor(server, covers);
    r.peakInFlight = server.filesInFlightPeak();
    r.counters = ImageRequestAsync::counters();
    return r;
}

struct Throughput {
    int workers = 0;
    int latencyMs = 0;
    double seconds = 0;
    int images = 0;
    double mib = 0;
    int peakInFlight = 0;
};

// Loads 140 covers through the request layer without widgets, on a pool of the given size. The
// prefix joins workers, latency and round, for example tp3-20-5, so no configuration finds its
// covers already cached by another.
Throughput throughput(StandinServer& server, const std::vector<QByteArray>& enciphered, int workers,
                      int latencyMs, int round) {
    constexpr int kImages = 140;
    const Covers covers = serveCovers(server, enciphered,
                                      "tp" + std::to_string(workers) + "-" +
                                          std::to_string(latencyMs) + "-" + std::to_string(round),
                                      kImages, latencyMs);
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    // A negative expiry keeps idle threads alive, so no thread is restarted in the middle of a
    // measurement.
    pool.setExpiryTimeout(-1);
    // The request layer is handed a pointer to a local pool. It has to be taken back with
    // setPool(nullptr) before this function returns and the pool is destroyed.
    ImageRequestAsync::setPool(&pool);
    server.resetFilesInFlightPeak();
    QObject context;
    // A plain int without a lock: this relies on the callbacks arriving on this thread while
    // waitUntil turns the event loop. Each callback adds one whatever its result holds.
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    for (const QString& url : covers.urls)
        ImageRequestAsync::getImage(url, &context,
                                    [&done](const ImageRequestAsync::Result&) { ++done; });
    waitUntil([&] { return done == kImages; }, 120000);
    Throughput t;
    t.workers = workers;
    t.latencyMs = latencyMs;
    t.seconds = clock.nsecsElapsed() / 1e9;
    t.images = done;
    t.mib = double(covers.bytes) / (1024.0 * 1024.0);
    t.peakInFlight = server.filesInFlightPeak();
    ImageRequestAsync::setPool(nullptr);
    ImageBox::instance().flush();
    return t;
}

// Returns the first line of the Linux load file, or an empty string where it can't be opened, so
// the report still prints on other systems.
std::string loadAverage() {
    char text[128] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f))
            text[0] = 0;
        std::fclose(f);
    }
    std::string out(text);
    // The line read ends in a newline, which would break the sentence the text is printed into.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Prints one table row for the rounds of a phase. Times are given as medians, some with the
// maximum beside them, but counts are the largest of the rounds, so a single stray download is not
// averaged away: 60, 60, 61, 60, 60 prints 61.
void printPhase(const char* name, const std::vector<GridResult>& runs) {
    std::vector<double> load, assign, late, longest, cpu;
    int requests = 0, decodes = 0, hits = 0, peak = 0;
    for (const GridResult& r : runs) {
        load.push_back(r.loadMs);
        assign.push_back(r.assignMs);
        late.push_back(r.lateMax);
        longest.push_back(r.longestEventMs);
        cpu.push_back(r.longestEventCpuMs);
        requests = std::max(requests, r.requests);
        decodes = std::max(decodes, r.counters.decodes);
        hits = std::max(hits, r.counters.boxHits);
        peak = std::max(peak, r.peakInFlight);
    }
    // The widths match the header printed in main: each pair takes 8 + 3 + 7 = 18 characters, the
    // width of its heading. Change both together.
    std::printf("%-8s %9.1f %10.2f %8.2f / %7.2f %8.2f / %7.2f %8.2f / %7.2f %10d %8d %9d %15d\n",
                name, Bench::percentile(load, 50), Bench::percentile(assign, 50),
                Bench::percentile(late, 50), Bench::maxOf(late), Bench::percentile(longest, 50),
                Bench::maxOf(longest), Bench::percentile(cpu, 50), Bench::maxOf(cpu), requests,
                decodes, hits, peak);
}

} // namespace

int main(int argc, char** argv) {
    Bench::TimedApplication app(argc, argv);
    const std::unique_ptr<StandinServer> standin = Bench::startStandin();
    if (!standin)
        return 1;
    StandinServer& server = *standin;

    const int workers = WorkerPool::workerCount(QThread::idealThreadCount());
    if (!WorkerPool::start(workers)) {
        std::fprintf(stderr, "the worker pool did not start\n");
        return 1;
    }
    // Declared before the box, so the box is destroyed first and its directory is removed
    // afterwards.
    QTemporaryDir dir;
    std::unique_ptr<KvBox> box = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                                             KvBox::OnCorrupt::RebuildEmpty);
    // The global holds a bare pointer while this function keeps ownership; it is reset to null at
    // the end, before the box goes.
    AppGlobal::imageCacheBox = box.get();

    std::vector<QByteArray> enciphered;
    qint64 total = 0;
    for (int i = 0; i < kCovers; ++i) {
        enciphered.push_back(encipher(coverJpeg(i)));
        total += enciphered.back().size();
    }
    std::printf("Picture pipeline against the stand-in; %d processors, %d workers; %d covers of "
                "600x800 JPEG, %.0f KiB on average, host latency %d ms; load average at start "
                "%s\n\n",
                QThread::idealThreadCount(), workers, kCovers, total / 1024.0 / kCovers,
                kHostLatencyMs, loadAverage().c_str());

    // Warm the TLS connections and the code paths once, outside the figures.
    {
        const Covers warm = serveCovers(server, enciphered, "warm", kCovers, 0);
        loadGrid(server, warm);
    }

    // Rounds with covers new to the program: cold, then a restart (a new memory cache over the
    // same box), then from memory.
    constexpr int kRounds = 5;
    std::vector<GridResult> cold, fromBox, fromMemory;
    for (int round = 0; round < kRounds; ++round) {
        // A new prefix per round matters because the box is not emptied between rounds: with
        // repeated URLs the cold phase would find its pictures there.
        const Covers covers = serveCovers(server, enciphered, "grid" + std::to_string(round),
                                          kCovers, kHostLatencyMs);
        ImageCache::instance().clear();
        cold.push_back(loadGrid(server, covers));
        ImageCache::instance().clear();
        fromBox.push_back(loadGrid(server, covers));
        fromMemory.push_back(loadGrid(server, covers));
    }

    std::printf("Grid of %d covers shown at once, %d rounds: lateness of a %d ms heartbeat and "
                "the longest single event on the interface thread, as the median of the rounds' "
                "worst / the worst of all rounds:\n",
                kCovers, kRounds, Bench::Heartbeat::kPeriodMs);
    std::printf("%-8s %9s %10s %18s %18s %18s %10s %8s %9s %15s\n", "phase", "load ms", "assign ms",
                "late max ms", "longest event ms", "most CPU in one", "downloads", "decodes",
                "box hits", "peak in flight");
    printPhase("cold", cold);
    printPhase("box", fromBox);
    printPhase("memory", fromMemory);

    // Ten views of one new URL: one download, one decode.
    const Covers single = serveCovers(server, enciphered, "single", 1, kHostLatencyMs);
    int tenDownloads = 0;
    int tenDecodes = 0;
    {
        // The window lives in a block of its own, so the ten views are gone before the throughput
        // runs begin.
        QWidget window;
        auto* layout = new QGridLayout(&window);
        std::vector<NetImageTool*> views;
        for (int i = 0; i < 10; ++i) {
            views.push_back(new NetImageTool(single.urls[0], kCoverW, kCoverH));
            layout->addWidget(views.back(), 0, i);
        }
        server.log().clear();
        ImageRequestAsync::resetCounters();
        window.show();
        waitUntil([&] {
            return std::none_of(views.begin(), views.end(), [](auto* v) { return v->isLoading(); });
        });
        tenDownloads = requestsFor(server, single);
        tenDecodes = ImageRequestAsync::counters().decodes;
    }
    std::printf("\nTen views of one URL: %d download(s), %d decode(s)\n", tenDownloads, tenDecodes);

    std::printf(
        "\nThroughput, 140 distinct covers each (download, decipher, decode, box write):\n");
    std::printf("%-8s %12s %10s %10s %10s %16s\n", "workers", "latency ms", "seconds", "covers/s",
                "MiB/s", "peak in flight");
    bool inFlightWithinWorkers = true;
    // Grid loads run on the shared workers, so their peak is held against that count, while each
    // throughput run below is held against its own n.
    for (const GridResult& r : cold)
        inFlightWithinWorkers = inFlightWithinWorkers && r.peakInFlight <= workers;
    int round = 0;
    for (int latency : {0, kHostLatencyMs}) {
        for (int n : {1, 3, 7}) {
            const Throughput t = throughput(server, enciphered, n, latency, ++round);
            inFlightWithinWorkers = inFlightWithinWorkers && t.peakInFlight <= n;
            std::printf("%-8d %12d %10.2f %10.1f %10.1f %16d\n", t.workers, t.latencyMs, t.seconds,
                        t.images / t.seconds, t.mib / t.seconds, t.peakInFlight);
        }
    }

    // The target's figure is the typical worst frame of a round: on a busy machine the system can
    // take the processor from the interface thread at any moment, which no program prevents.
    std::vector<double> roundWorst;
    bool oneLoad = tenDownloads == 1 && tenDecodes == 1;
    for (int r = 0; r < kRounds; ++r) {
        const size_t i = size_t(r);
        // A round's worst is the largest of six figures, lateness and longest event in each of
        // three phases. The verdict takes the median of these: 2, 3, 3, 3 and 9 ms give 3 and
        // pass, though the 9 is still printed.
        roundWorst.push_back(std::max({cold[i].lateMax, fromBox[i].lateMax, fromMemory[i].lateMax,
                                       cold[i].longestEventMs, fromBox[i].longestEventMs,
                                       fromMemory[i].longestEventMs}));
        // The box phase is checked for downloads alone, since the memory cache was emptied before
        // it and its pictures have to be decoded again. The memory phase must show neither
        // downloads nor decodes.
        oneLoad = oneLoad && cold[i].requests == kCovers && cold[i].counters.decodes == kCovers &&
                  fromBox[i].requests == 0 && fromMemory[i].requests == 0 &&
                  fromMemory[i].counters.decodes == 0;
    }
    const double typicalWorst = Bench::percentile(roundWorst, 50);
    // Reported for reading beside the wall times; it has no part in the verdict.
    double mostCpu = 0;
    for (const auto* phase : {&cold, &fromBox, &fromMemory})
        for (const GridResult& r : *phase)
            mostCpu = std::max(mostCpu, r.longestEventCpuMs);
    const bool lateOk = typicalWorst <= 4.0;
    std::printf("\nTargets: interface thread held at most 4 ms (median over the rounds of the "
                "worst frame): %s (%.2f ms; worst of all %.2f ms; the most processor time of one "
                "event %.2f ms); one download and one decode per URL, none after a restart: %s; "
                "downloads in flight never above the workers: %s\n",
                lateOk ? "met" : "MISSED", typicalWorst, Bench::maxOf(roundWorst), mostCpu,
                oneLoad ? "met" : "MISSED", inFlightWithinWorkers ? "met" : "MISSED");
    std::printf("Load average when done: %s\n", loadAverage().c_str());

    AppGlobal::imageCacheBox = nullptr;
    ImageBox::instance().flush();
    server.stop();
    // Exit code 0 means all three targets were met and 2 that at least one was missed; 1 is kept
    // for a failed start.
    return lateOk && oneLoad && inFlightWithinWorkers ? 0 : 2;
}
