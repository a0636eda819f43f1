#pragma once

// Measuring helpers of the frame benchmarks: the lateness of a heartbeat timer on the interface
// thread, percentiles and the resident memory of the process.
#include "util/heap_trim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace Bench {

/// A 16 ms timer on the interface thread; each tick records how much later than due it came.
/// Lateness is what any work on that thread (the pipeline's, painting) held it up.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kPeriodMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            m_late.push_back(std::max(0.0, now - m_last - kPeriodMs));
            m_last = now;
        });
    }
    void start() {
        m_late.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    const std::vector<double>& lateness() const { return m_late; }

    static constexpr int kPeriodMs = 16;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    std::vector<double> m_late;
};

/// The program's allocator settings, made before the application object starts any thread.
struct ProgramAllocator {
    ProgramAllocator() { HeapTrim::configureAllocator(); }
};

/// The application, timing every event it hands out from the event loop: the longest one is the
/// longest the interface thread was held by any single piece of work. The allocator is set as the
/// program sets it.
class TimedApplication : private ProgramAllocator, public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Workers hand out their own events through here too; only the interface thread counts.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // Read before the event runs: a deferred delete deletes its receiver.
        const QEvent::Type type = event->type();
        const char* receiverClass = receiver ? receiver->metaObject()->className() : "";
        QElapsedTimer t;
        t.start();
        const double cpuBefore = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs() - cpuBefore;
        if (ms > m_longest) {
            m_longest = ms;
            m_longestType = type;
            m_longestReceiver = receiverClass;
        }
        m_longestCpu = std::max(m_longestCpu, cpu);
        return handled;
    }
    void resetLongest() {
        m_longest = 0;
        m_longestCpu = 0;
        m_longestType = QEvent::None;
        m_longestReceiver = "";
    }
    double longestMs() const { return m_longest; }
    QEvent::Type longestType() const { return m_longestType; }
    /// The class of the object that received the longest event.
    const char* longestReceiver() const { return m_longestReceiver; }
    /// The most processor time the interface thread spent in one event: what the work itself
    /// took, without the time the system gave the processor to other threads and programs.
    double longestCpuMs() const { return m_longestCpu; }

    static double threadCpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }

private:
    int m_depth = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
    QEvent::Type m_longestType = QEvent::None;
    const char* m_longestReceiver = "";
};

inline double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

inline double maxOf(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

/// Resident memory of this process, in MiB.
inline double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace Bench
