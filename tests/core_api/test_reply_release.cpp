// A large reply that a screen lets go of is freed away from the interface thread, whether the
// screen's callback dropped it or the screen had closed before it came.
#include "api/api_call.h"
#include "core/standin_server.h"
#include "global/app_global.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

// Every plain allocation of this program goes through these, so that the frees made on the
// interface thread can be counted.
namespace {
std::atomic<QThread*> g_counted{nullptr};
std::atomic<long> g_countedFrees{0};

void* allocate(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void release(void* p) noexcept {
    if (p && g_counted.load(std::memory_order_relaxed) &&
        QThread::currentThread() == g_counted.load(std::memory_order_relaxed))
        g_countedFrees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

class TestReplyRelease : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        StandinServer::Options options;
        options.lines = 1;
        m_server = std::make_unique<StandinServer>(options);
        std::string error;
        QVERIFY2(m_server->start(&error), error.c_str());
        qputenv("ORVANE_CA_FILE", QByteArray::fromStdString(m_server->caFile()));
        AppGlobal::currentLine = QString::fromStdString(m_server->lineUrl(0));
        Json list = Json::array();
        for (int i = 0; i < kPosts; ++i)
            list.push_back(
                {{"id", i},
                 {"title", "一条足够长的标题，放不进短字符串里 " + std::to_string(i)},
                 {"user", {{"aff", i}, {"nickname", "用户名也足够长了吧 " + std::to_string(i)}}},
                 {"medias",
                  Json::array({{{"url", "https://img.example/" + std::to_string(i) + ".jpg"}}})}});
        m_server->routes().add(kBig, [list](const RouteTable::Request&) {
            return RouteTable::ok({{"list", list}});
        });
        // Warm the connection and the workers, outside the counts.
        bool warm = false;
        ApiCall::postRaw(kBig, Json(), this, [&](std::optional<RawResponseModel>) { warm = true; });
        QTRY_VERIFY_WITH_TIMEOUT(warm, 15000);
    }

    void cleanupTestCase() {
        if (m_server)
            m_server->stop();
    }

    // Some 40,000 blocks arrive; the interface thread frees a few hundred of its own meanwhile.
    void aLargeReplyIsFreedOnAWorker_data() {
        QTest::addColumn<bool>("callerCloses");
        QTest::newRow("the callback drops it") << false;
        QTest::newRow("the caller closed before it came") << true;
    }
    void aLargeReplyIsFreedOnAWorker() {
        QFETCH(bool, callerCloses);
        auto caller = std::make_unique<QObject>();
        int written = -1, handed = -1;
        auto posts = [](const RawResponseModel& reply) {
            const auto list = reply.data.find("list");
            return list == reply.data.end() ? 0 : int(list->size());
        };
        g_countedFrees = 0;
        g_counted = QThread::currentThread();
        // The writer runs whatever became of the caller; the screen's part only while it is open.
        ApiCall::post<Json>(
            kBig, Json(), caller.get(), [](const Json& data) { return std::optional<Json>(data); },
            [&](const RawResponseModel& reply) { written = posts(reply); },
            [&](std::optional<RawResponseModel> reply) { handed = reply ? posts(*reply) : 0; });
        if (callerCloses)
            caller.reset();
        QTRY_COMPARE_WITH_TIMEOUT(written, kPosts, 15000);
        QCoreApplication::processEvents();
        g_counted = nullptr;
        QCOMPARE(handed, callerCloses ? -1 : kPosts);
        QVERIFY2(
            g_countedFrees < 4000,
            qPrintable(QString("%1 blocks freed on the interface thread").arg(g_countedFrees)));
    }

private:
    static constexpr const char* kBig = "/api/test/big";
    static constexpr int kPosts = 4000;
    std::unique_ptr<StandinServer> m_server;
};

QTEST_MAIN(TestReplyRelease)
#include "test_reply_release.moc"
