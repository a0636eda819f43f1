/*
 * Drives one libmpv instance and reports its state as Qt signals. Requests go out as asynchronous
 * commands or property changes; answers come back as events, for which libmpv's wakeup callback
 * queues `drainEvents` on the object's own thread. `handleProperty` then updates the fields and
 * emits the signals, so a field changes only after libmpv has reported it. When the library is
 * missing or refuses to start, `m_mpv` stays null, the playback calls do nothing and `open`
 * reports an error.
 */
#include "player/mpv_player.h"

#include "player/mpv_api.h"

#include "net/http_client.h"
#include "net/tls_settings.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <vector>

// The loader of libmpv logs to this category too.
Q_LOGGING_CATEGORY(lcPlayer, "vexa.frame.player")

namespace {

// Ids given to libmpv with each observed property. `handleProperty` goes by the name instead, so
// the ids are not read back.
enum Observed : uint64_t { kPause = 1, kEof, kCache, kTimePos, kDuration, kWidth, kHeight };

// libmpv reads certificates from one file, and naming one drops the system's own trust; so the
// file lists the system's CAs together with those of ORVANE_CA_FILE. It lives in a folder of the
// process's own that only its user can enter, and goes with the folder when the program ends.
QString caBundle() {
    // Worked out once per run; an empty result after a failure is kept as well.
    static const QString path = []() -> QString {
        if (qEnvironmentVariableIsEmpty("ORVANE_CA_FILE"))
            return {};
        // Static, so that the folder outlives this function: the destructor of QTemporaryDir
        // removes it with its contents.
        static QTemporaryDir folder(
            QDir(QDir::tempPath()).filePath(QStringLiteral("orvane-player-XXXXXX")));
        if (!folder.isValid())
            return {};
        QFile file(folder.filePath(QStringLiteral("ca.pem")));
        // The permissions are narrowed before anything is written, and an existing file is refused
        // rather than overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return {};
        // The program's configuration holds only the file's CAs beside the system store it
        // looks up on demand; this file needs both, listed. Made at the first play only.
        const QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates() +
                                           TlsSettings::configuration().caCertificates();
        for (const QSslCertificate& cert : cas)
            file.write(cert.toPem());
        // Writes out what is still buffered, so that a failure here gives no path instead of the
        // name of a cut-off list.
        if (!file.flush())
            return {};
        return file.fileName();
    }();
    return path;
}

// Infinite, NaN and negative times become 0, as rounding them to an integer has no useful result.
// 1.2346 s gives 1235 ms.
qint64 toMs(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return qint64(std::llround(seconds * 1000.0));
}

} // namespace

MpvPlayer::MpvPlayer(QObject* parent) : QObject(parent) {
    // The toolkit sets the numeric locale from the system; libmpv refuses to start unless it
    // reads numbers the C way.
    std::setlocale(LC_NUMERIC, "C");
    m_api = MpvApi::get();
    if (!m_api)
        return;
    m_mpv = m_api->create();
    if (!m_mpv) {
        qCWarning(lcPlayer) << "libmpv could not be created";
        return;
    }
    // A refused option is logged and the start goes on. These calls come before `initialize`,
    // since some options, such as `config`, take effect only there.
    const auto option = [this](const char* name, const QByteArray& value) {
        if (m_api->set_option_string(m_mpv, name, value.constData()) < 0)
            qCWarning(lcPlayer) << "option refused:" << name;
    };
    // This group keeps the user's mpv configuration, scripts and key bindings out of playback,
    // along with mpv's own on-screen controls.
    option("config", "no");
    option("load-scripts", "no");
    option("ytdl", "no");
    option("osc", "no");
    option("input-default-bindings", "no");
    option("input-vo-keyboard", "no");
    option("terminal", "no");
    // Frames go to the render API instead of a window that mpv opens itself.
    option("vo", "libmpv");
    option("hwdec", "no");
    // At the end the file stays loaded and paused on its last frame, with `eof-reached` set. The
    // completed state and the seek back in `next` both depend on this.
    option("keep-open", "yes");
    // The core keeps running while it has no file, so `open` can come at any later time.
    option("idle", "yes");
    option("audio-fallback-to-null", "yes");
    option("tls-verify", "yes");
    if (const QString bundle = caBundle(); !bundle.isEmpty())
        option("tls-ca-file", bundle.toUtf8());
    if (m_api->initialize(m_mpv) < 0) {
        qCWarning(lcPlayer) << "libmpv could not be initialised";
        // A handle that failed to initialise is freed at once, and the null pointer makes the
        // later calls return early.
        m_api->terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    // The format named here fixes the type that `handleProperty` casts to: int for a flag, double
    // for a time, int64_t for a size. Change both together.
    m_api->observe_property(m_mpv, kPause, "pause", MPV_FORMAT_FLAG);
    m_api->observe_property(m_mpv, kEof, "eof-reached", MPV_FORMAT_FLAG);
    m_api->observe_property(m_mpv, kCache, "paused-for-cache", MPV_FORMAT_FLAG);
    m_api->observe_property(m_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    m_api->observe_property(m_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    m_api->observe_property(m_mpv, kWidth, "dwidth", MPV_FORMAT_INT64);
    m_api->observe_property(m_mpv, kHeight, "dheight", MPV_FORMAT_INT64);
    // Runs on libmpv's own threads: only a queued call back to this thread is safe there.
    m_api->set_wakeup_callback(
        m_mpv,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayer*>(self), &MpvPlayer::drainEvents,
                                      Qt::QueuedConnection);
        },
        this);
}

MpvPlayer::~MpvPlayer() {
    // Sent while the handle still exists, as libmpv requires a render context to be freed before
    // its core is destroyed.
    emit aboutToDestroy();
    if (!m_mpv)
        return;
    // Cleared first, so that libmpv's threads no longer call into an object that is going away.
    m_api->set_wakeup_callback(m_mpv, nullptr, nullptr);
    m_api->terminate_destroy(m_mpv);
}

// libmpv expects the argument list to end with a null pointer, which is added here. A failure does
// not reach the caller; it arrives in `drainEvents` as a command reply and is only logged.
void MpvPlayer::command(std::initializer_list<const char*> args) {
    if (!m_mpv)
        return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    m_api->command_async(m_mpv, 0, argv.data());
}

void MpvPlayer::reloadVideo() {
    if (!m_loaded)
        return;
    // Deselected and selected again: the track is opened afresh on the new renderer.
    command({"set", "vid", "no"});
    command({"set", "vid", "auto"});
    // The demuxer may be past the buffered end for that track: read again from here.
    command({"seek", "0", "relative+exact"});
}

void MpvPlayer::open(const QString& url) {
    m_url = url;
    if (!m_mpv || !HttpClient::isWebUrl(QUrl(url))) {
        // The error is queued, so it is not emitted inside `open` and a caller can still connect
        // just after the call.
        QMetaObject::invokeMethod(
            this, [this] { emit errorOccurred(m_mpv ? kRefusedAddress : MPV_ERROR_UNINITIALIZED); },
            Qt::QueuedConnection);
        return;
    }
    const QByteArray bytes = url.toUtf8();
    command({"loadfile", bytes.constData(), "replace"});
    // Pause is a property of the player, not of the file: after a video that ended paused, the
    // next one would load paused too.
    play();
}

void MpvPlayer::play() {
    if (m_mpv)
        m_api->set_property_string(m_mpv, "pause", "no");
}

void MpvPlayer::pause() {
    if (m_mpv)
        m_api->set_property_string(m_mpv, "pause", "yes");
}

void MpvPlayer::playOrPause() {
    // At the end of a file, lifting the pause alone would not move playback, so the video starts
    // over.
    if (m_completed) {
        next();
        return;
    }
    command({"cycle", "pause"});
}

void MpvPlayer::seek(qint64 ms) {
    // Negative targets become 0. 12,345 ms is sent as "12.345", with a point whatever the locale.
    const QByteArray seconds = QByteArray::number(double(std::max<qint64>(ms, 0)) / 1000.0, 'f', 3);
    command({"seek", seconds.constData(), "absolute+exact"});
}

void MpvPlayer::setRate(double rate) {
    if (m_mpv)
        m_api->set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &rate);
}

// Read from libmpv rather than from a stored copy; 1.0 when there is no handle.
double MpvPlayer::rate() const {
    double value = 1.0;
    if (m_mpv)
        m_api->get_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &value);
    return value;
}

void MpvPlayer::next() {
    // A one-entry playlist has no next entry: starting over from the beginning is what a replay
    // means.
    command({"seek", "0", "absolute+exact"});
    // The seek alone would leave the video paused, as reaching the end has paused it.
    play();
}

void MpvPlayer::setLoaded(bool loaded) {
    // `playing()` is compared before and after, so the signal goes out only when the result really
    // changes.
    const bool before = playing();
    m_loaded = loaded;
    if (playing() != before)
        emit playingChanged(playing());
}

// One wakeup may stand for several events, so the queue is read until it is empty, with a timeout
// of 0 to avoid blocking the thread. An event and its data are valid only until the next
// `wait_event`, so each is handled within its turn.
void MpvPlayer::drainEvents() {
    while (m_mpv) {
        mpv_event* event = m_api->wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* prop = static_cast<mpv_event_property*>(event->data);
            handleProperty(prop->name, prop->format, prop->data);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            setLoaded(true);
            break;
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(event->data);
            setLoaded(false);
            // A file also ends when another replaces it, so only the error reason is reported as a
            // failure.
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                qCWarning(lcPlayer) << "playback failed:" << m_api->error_string(end->error);
                emit errorOccurred(end->error);
            }
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            if (event->error < 0)
                qCDebug(lcPlayer) << "command failed:" << m_api->error_string(event->error);
            break;
        default:
            break;
        }
    }
}

// A property without a value, such as the position while no file is loaded, comes without data and
// counts as false or 0. The flags are signalled only on a change, the two times on each report.
void MpvPlayer::handleProperty(const char* name, int format, void* data) {
    const QByteArray key(name);
    const bool have = data != nullptr && format != MPV_FORMAT_NONE;
    if (key == "pause") {
        const bool before = playing();
        m_paused = have && *static_cast<int*>(data) != 0;
        if (playing() != before)
            emit playingChanged(playing());
    } else if (key == "eof-reached") {
        const bool value = have && *static_cast<int*>(data) != 0;
        if (value != m_completed) {
            m_completed = value;
            emit completedChanged(value);
        }
    } else if (key == "paused-for-cache") {
        const bool value = have && *static_cast<int*>(data) != 0;
        if (value != m_buffering) {
            m_buffering = value;
            emit bufferingChanged(value);
        }
    } else if (key == "time-pos") {
        m_positionMs = have ? toMs(*static_cast<double*>(data)) : 0;
        emit positionChanged(m_positionMs);
    } else if (key == "duration") {
        m_durationMs = have ? toMs(*static_cast<double*>(data)) : 0;
        emit durationChanged(m_durationMs);
    } else if (key == "dwidth" || key == "dheight") {
        // Width and height arrive as separate events, so a half-updated size can be signalled:
        // from 0 by 0, a 1920 by 1080 video may first give 1920 by 0.
        const qint64 value = have ? *static_cast<int64_t*>(data) : 0;
        (key == "dwidth" ? m_videoWidth : m_videoHeight) = value;
        // Limits each side to 65,536 before the 64-bit value is narrowed to int.
        const QSize size(int(std::clamp<qint64>(m_videoWidth, 0, 1 << 16)),
                         int(std::clamp<qint64>(m_videoHeight, 0, 1 << 16)));
        if (size != m_videoSize) {
            m_videoSize = size;
            emit videoSizeChanged(size);
        }
    }
}
