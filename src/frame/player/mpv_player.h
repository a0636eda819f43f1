#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QSize>
#include <QString>

struct mpv_handle;
struct MpvApi;

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

/// One embedded libmpv player. Its events arrive as signals on the interface thread. It opens
/// only http and https addresses, verifies certificates against the system's CAs and those of
/// ORVANE_CA_FILE, and runs no scripts, configuration files or external helpers.
class MpvPlayer : public QObject {
    Q_OBJECT
public:
    /// The error of an address the player refuses to open (not http or https).
    static constexpr int kRefusedAddress = -1000;

    explicit MpvPlayer(QObject* parent = nullptr);
    ~MpvPlayer() override;

    /// Null when libmpv could not be loaded or started; every operation then does nothing, and
    /// `open` reports `MPV_ERROR_UNINITIALIZED`.
    mpv_handle* handle() const { return m_mpv; }
    /// libmpv's functions; null when the library could not be loaded.
    const MpvApi* api() const { return m_api; }

    /// Opens a playlist of the one address at index 0 and starts playback.
    void open(const QString& url);
    void play();
    void pause();
    void playOrPause();
    /// Seeks to `ms` milliseconds from the start.
    void seek(qint64 ms);
    void setRate(double rate);
    /// Starts the (one-entry) playlist again from the beginning.
    void next();
    /// Opens the video track again, for a new renderer after the old one was freed.
    void reloadVideo();

    bool playing() const { return m_loaded && !m_paused; }
    bool completed() const { return m_completed; }
    bool buffering() const { return m_buffering; }
    qint64 position() const { return m_positionMs; }
    qint64 duration() const { return m_durationMs; }
    /// The size of the decoded picture; empty until a video track runs.
    QSize videoSize() const { return m_videoSize; }
    /// The playback rate the engine reports.
    double rate() const;
    /// The address last opened.
    QString url() const { return m_url; }

signals:
    void playingChanged(bool playing);
    void completedChanged(bool completed);
    void bufferingChanged(bool buffering);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    /// An engine error (negative libmpv codes) or `kRefusedAddress`.
    void errorOccurred(int code);
    void videoSizeChanged(QSize size);
    /// Emitted first thing in the destructor: the render context must be freed now.
    void aboutToDestroy();

private:
    void drainEvents();
    void handleProperty(const char* name, int format, void* data);
    void setLoaded(bool loaded);
    void command(std::initializer_list<const char*> args);

    const MpvApi* m_api = nullptr;
    mpv_handle* m_mpv = nullptr;
    QString m_url;
    bool m_loaded = false;
    bool m_paused = false;
    bool m_completed = false;
    bool m_buffering = false;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    QSize m_videoSize;
    qint64 m_videoWidth = 0;
    qint64 m_videoHeight = 0;
};
