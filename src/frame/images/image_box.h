#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class KvBox;
class QObject;

/// The image cache box as the picture pipeline uses it: a connection of its own to the box's
/// file, on a thread of its own, so that reading and writing pictures never holds up the
/// interface thread (a large write can stall for tens of milliseconds while SQLite folds its
/// journal back). Requests run one after another in the order they were made, so a read sees
/// every write asked for before it.
class ImageBox {
public:
    /// What a read found.
    struct Lookup {
        enum class Status { Absent, Bytes, OtherKind };
        Status status = Status::Absent;
        QByteArray bytes;
    };

    /// The one instance of the program.
    static ImageBox& instance();

    ~ImageBox();
    ImageBox(const ImageBox&) = delete;
    ImageBox& operator=(const ImageBox&) = delete;

    /// Reads `key` of `box` (the program's open box, asked on the interface thread) through
    /// this thread's own connection to its file; `done` runs on the interface thread, never
    /// after `context` is destroyed.
    void get(const KvBox& box, const QString& key, QObject* context,
             std::function<void(const Lookup&)> done);
    /// Writes `bytes` under `key` of `box`; `done` (true when written) runs on the interface
    /// thread once the write is in the file.
    void put(const KvBox& box, const QString& key, const QByteArray& bytes, QObject* context,
             std::function<void(bool written)> done);
    /// Empties `box` on the box thread when its main file is larger than `limit` bytes (its
    /// journal files do not count); reads asked for meanwhile find nothing at once instead of
    /// waiting. `done` (true when the box was emptied) runs on the interface thread, never after
    /// `context` is destroyed.
    void clearIfLarger(const KvBox& box, qint64 limit, QObject* context,
                       std::function<void(bool cleared)> done);
    /// True while a clearing runs.
    bool clearing() const { return m_clearing.load() > 0; }
    /// Blocks until every request made so far has run (for shutdown and tests).
    void flush();
    /// From now on requests still run but deliver nothing; returns once no delivery is under way.
    /// Runs by itself as the application object is destroyed.
    void detachFromApp();

private:
    ImageBox();
    void post(std::function<void()> job);
    void run();
    // A box object replaced by another (even of the same file) gets a new connection.
    KvBox* boxAt(const QString& path, quintptr owner);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::atomic<int> m_clearing{0};
    std::thread m_thread;
    // Touched only on the box thread.
    std::unique_ptr<KvBox> m_box;
    QString m_boxPath;
    quintptr m_boxOwner = 0;
    bool m_boxFailed = false;
};
