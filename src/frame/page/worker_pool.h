#pragma once

#include <QString>

class QThreadPool;

/// The background workers of the image pipeline: one fewer than the processors, at least one.
class WorkerPool {
public:
    /// How many workers a machine of `processors` processors gets.
    static int workerCount(int processors);
    /// Starts `workers` threads and returns once every one of them runs; false with a reason when
    /// they did not all start in time.
    static bool start(int workers, QString* error = nullptr);
    /// The pool; null until `start` succeeded.
    static QThreadPool* instance();
};
