#include "images/image_box.h"

#include "store/kv_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <atomic>

Q_LOGGING_CATEGORY(lcImageBox, "vexa.frame.imagebox")

namespace {

// The pages of the pipeline's connection kept in memory: a picture is read once and then kept
// decoded, so SQLite's default of 2 MB would mostly hold pictures read already.
constexpr int kPageCacheKiB = 256;

// Set (under the box's lock) as the application object goes away; deliveries stop from then on.
std::atomic<bool> g_appGone{false};

// Runs `call` on the interface thread unless `context` has gone by then.
void deliver(QPointer<QObject> context, bool hadContext, std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_appGone)
        return;
    QMetaObject::invokeMethod(
        app,
        [context, hadContext, call = std::move(call)] {
            if (hadContext && context.isNull())
                return;
            call();
        },
        Qt::QueuedConnection);
}

} // namespace

ImageBox& ImageBox::instance() {
    static ImageBox box;
    static const bool registered = [] {
        // Run from the application object's destructor, while it still exists: a job that is
        // delivering finishes first, later ones still run but post nothing to it.
        qAddPostRoutine([] { ImageBox::instance().detachFromApp(); });
        return true;
    }();
    Q_UNUSED(registered)
    return box;
}

void ImageBox::detachFromApp() {
    {
        std::lock_guard lock(m_mutex);
        g_appGone = true;
    }
    flush();
}

ImageBox::ImageBox() : m_thread([this] { run(); }) {}

ImageBox::~ImageBox() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ImageBox::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void ImageBox::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            m_idle.notify_all();
            // Requests already made are still carried out when the program ends.
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        job();
    }
    m_box.reset();
}

void ImageBox::flush() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

KvBox* ImageBox::boxAt(const QString& path, quintptr owner) {
    // A box that could not be opened is not tried again until the owner's box object changes.
    if (m_boxPath == path && m_boxOwner == owner && (m_box || m_boxFailed))
        return m_box.get();
    m_box.reset();
    m_boxPath = path;
    m_boxOwner = owner;
    const QFileInfo file(path);
    QString error;
    // The interface thread owns the file and decided on its recovery when it opened it; this
    // connection never creates, rebuilds or removes it, even when it finds it unreadable.
    m_box =
        KvBox::open(file.absolutePath(), file.completeBaseName(), KvBox::OnCorrupt::Refuse, &error);
    m_boxFailed = !m_box;
    if (!m_box)
        qCWarning(lcImageBox) << "cannot open the image cache box:" << error;
    else
        m_box->limitPageCache(kPageCacheKiB);
    return m_box.get();
}

void ImageBox::get(const KvBox& box, const QString& key, QObject* context,
                   std::function<void(const Lookup&)> done) {
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // A clearing of the box can take a while: the picture is fetched anew rather than waiting.
    if (clearing()) {
        deliver(guard, hadContext, [done = std::move(done)] { done(Lookup{}); });
        return;
    }
    const QString path = box.path();
    const quintptr owner = quintptr(&box);
    post([this, path, owner, key, guard, hadContext, done = std::move(done)] {
        Lookup lookup;
        if (KvBox* box = boxAt(path, owner)) {
            if (const std::optional<KvValue> value = box->get(key)) {
                if (const std::optional<QByteArray> bytes = value->bytes()) {
                    lookup.status = Lookup::Status::Bytes;
                    lookup.bytes = *bytes;
                } else {
                    lookup.status = Lookup::Status::OtherKind;
                }
            }
        }
        deliver(guard, hadContext, [done, lookup = std::move(lookup)] { done(lookup); });
    });
}

void ImageBox::clearIfLarger(const KvBox& box, qint64 limit, QObject* context,
                             std::function<void(bool cleared)> done) {
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    const QString path = box.path();
    const qint64 size = QFileInfo(path).size();
    if (size <= limit) {
        if (done)
            deliver(guard, hadContext, [done] { done(false); });
        return;
    }
    qCInfo(lcImageBox) << "emptying the image cache of" << size << "bytes";
    ++m_clearing;
    const quintptr owner = quintptr(&box);
    post([this, path, owner, guard, hadContext, done = std::move(done)] {
        KvBox* box = boxAt(path, owner);
        const bool cleared = box && box->clear();
        --m_clearing;
        if (done)
            deliver(guard, hadContext, [done, cleared] { done(cleared); });
    });
}

void ImageBox::put(const KvBox& box, const QString& key, const QByteArray& bytes, QObject* context,
                   std::function<void(bool written)> done) {
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    const QString path = box.path();
    const quintptr owner = quintptr(&box);
    post([this, path, owner, key, bytes, guard, hadContext, done = std::move(done)] {
        KvBox* box = boxAt(path, owner);
        const bool written = box && box->putBytes(key, bytes);
        if (done)
            deliver(guard, hadContext, [done, written] { done(written); });
    });
}
