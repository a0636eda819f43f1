#pragma once

#include <QString>

class QThreadPool;

/// The background workers of the image pipeline: at most one fewer than the processors, at least
/// one. Threads start as the work asks for them, up to that count, and a thread left idle for
/// `kIdleExpiryMs` ends; a still program keeps none.
///
/// The work ends before the application object does: as it goes away (or on `stop`) jobs not
/// yet begun are dropped, `closing` turns true so that running ones give up early, and every
/// pool handed to `drainAtExit` is waited for, so that no job runs, or posts to the application,
/// once it is gone.
class WorkerPool {
public:
    /// How long an idle worker thread waits for a job before it ends.
    static constexpr int kIdleExpiryMs = 1500;

    /// How many workers a machine of `processors` processors gets at most.
    static int workerCount(int processors);
    /// Makes the pool of at most `workers` threads and returns once a first one has run a job;
    /// false with a reason when it did not in time.
    static bool start(int workers, QString* error = nullptr);
    /// The pool; null until `start` succeeded (and again after `stop`).
    static QThreadPool* instance();

    /// Drops the jobs not begun and waits for the running ones, of the pool and of every pool
    /// handed to `drainAtExit`; their threads stay parked to the end of the process. Runs by
    /// itself as the application object is destroyed; safe to call more than once.
    static void stop();
    /// True from the start of `stop` on: long jobs check it and end early, and no new job starts.
    static bool closing();
    /// Has `pool` (not owned, kept for the run) drained by `stop` too.
    static void drainAtExit(QThreadPool* pool);
};
