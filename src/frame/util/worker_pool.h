#pragma once

#include <QString>

class QThreadPool;

/// The background workers of the image pipeline: one fewer than the processors, at least one.
///
/// The workers end before the application object does: as it goes away (or on `stop`) jobs not
/// yet begun are dropped, `closing` turns true so that running ones give up early, and every
/// pool handed to `drainAtExit` is waited for, so that no job runs, or posts to the application,
/// once it is gone.
class WorkerPool {
public:
    /// How many workers a machine of `processors` processors gets.
    static int workerCount(int processors);
    /// Starts `workers` threads and returns once every one of them runs; false with a reason when
    /// they did not all start in time.
    static bool start(int workers, QString* error = nullptr);
    /// The pool; null until `start` succeeded (and again after `stop`).
    static QThreadPool* instance();

    /// Drops the jobs not begun, waits for the running ones and ends the threads of the pool and
    /// of every pool handed to `drainAtExit`. Runs by itself as the application object is
    /// destroyed; safe to call more than once.
    static void stop();
    /// True from the start of `stop` on: long jobs check it and end early, and no new job starts.
    static bool closing();
    /// Has `pool` (not owned, kept for the run) drained by `stop` too.
    static void drainAtExit(QThreadPool* pool);
};
