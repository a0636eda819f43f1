#pragma once

#include "overlays/local_png.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;
class QImageReader;
class QObject;
class QThreadPool;

/// How a picture is wanted: decoded straight to the device pixels of the box that shows it,
/// so that drawing it is a plain copy and no larger copy is ever held.
struct ImageShape {
    /// The box in device pixels. No width: the picture at its own size. A width without a
    /// height: at most that wide and never wider than the picture itself times `ratio`, its
    /// proportions kept.
    QSize pixels;
    BoxFit fit = BoxFit::Cover;
    /// Corners cut round, in device pixels.
    double radius = 0;
    /// The device-pixel ratio of the screen the box is on.
    double ratio = 1.0;

    bool natural() const { return pixels.width() <= 0; }
    bool operator==(const ImageShape& other) const = default;
    /// The size in pixels of the picture decoded for this shape from a source of `source`: never
    /// more than `ImageRequestAsync::kMaxPixels`, whatever the box (made smaller, its proportions
    /// kept).
    QSize decodedSize(QSize source) const;
};

/// The byte source of network pictures: the image cache box first; on a miss a download and
/// decipher job on the worker pool, whose picture is stored in the box.
class ImageRequestAsync {
public:
    /// What a request gives: the deciphered bytes, or the error of the failed job.
    struct Result {
        QByteArray bytes;
        /// The decoded picture when it was asked for and the bytes are one.
        QImage image;
        /// True when the bytes are a picture that can be read.
        bool picture = false;
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    using Done = std::function<void(const Result& result)>;

    /// The most pixels a picture may have: one whose header announces more is refused, undecoded,
    /// and its request fails.
    static constexpr qint64 kMaxPixels = 64'000'000;

    /// Limits of one download.
    struct Limits {
        /// Longest time for the whole download, from the connection to the last byte.
        int timeoutMs = 60000;
        /// Longest silence of a connected transfer.
        int idleTimeoutMs = 20000;
        /// Largest body accepted; a larger one fails the job.
        qint64 maxBodyBytes = 20 << 20;
    };

    /// Counters of the run.
    struct Counters {
        int downloads = 0;
        int decodes = 0;
        int boxHits = 0;
        int boxWrites = 0;
    };

    /// The deciphered bytes of `url`: from the box when it holds them, else downloaded and
    /// deciphered on a worker and written to the box before `done` runs. Bytes that are not a
    /// picture are handed over but not stored. `done` runs on the interface thread, never after
    /// `context` is destroyed.
    static void getImageRequest(const QString& url, QObject* context, Done done);
    /// As `getImageRequest`, with the picture also decoded on a worker (in `Result::image`).
    static void getImage(const QString& url, QObject* context, Done done);
    /// The format that `bytes` begin as (JPEG, PNG, GIF or WebP); empty for another. The readers
    /// are told it: left to find the format they ask every installed image plug-in in turn,
    /// which loads each of them (the SVG one with Qt Svg) and reads the header once per plug-in.
    static QByteArray formatOf(const QByteArray& bytes);
    /// Points `reader` at `device`, which holds `bytes`, for their format when `formatOf` knows
    /// it, and to find it otherwise.
    static void prepareReader(QImageReader& reader, QIODevice* device, const QByteArray& bytes);
    /// Decodes `bytes` for `shape` (see `ImageShape`), cropped for the fit cover and with its
    /// corners cut round, converted to a format that paints fast; `source` gets the picture's own
    /// size. Refuses a picture whose header announces more than `kMaxPixels`. Counted as a decode.
    static QImage decode(const QByteArray& bytes, const ImageShape& shape, QString* error = nullptr,
                         QSize* source = nullptr);
    /// The job of a worker: downloads `url` and deciphers the body. Blocks; never called on the
    /// interface thread.
    static Result isolatedImage(const QString& url);

    /// The key of `url` in the box: the lowercase MD5 of its UTF-8 bytes as given.
    static QString boxKey(const QString& url);

    /// The download limits in force; changes apply to jobs started afterwards.
    static Limits limits();
    static void setLimits(const Limits& limits);
    /// Runs `job` on a worker of the pool, below the interface thread's priority.
    static void runOnWorker(std::function<void()> job);
    /// The pool the jobs run on; null means the program's worker pool. A pool set here is its
    /// owner's to wait for before the application object goes; the program's pool, and the one
    /// made when there is none, are waited for by `WorkerPool::stop`.
    static void setPool(QThreadPool* pool);
    static QThreadPool* pool();

    static Counters counters();
    static void resetCounters();
};
