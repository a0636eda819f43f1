#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QObject>
#include <QPointer>

class QLocalSocket;

/// One end of the link between the client and its web helper: messages are CBOR maps, each sent
/// as a 4-byte big-endian length and the encoded map. A frame that is too long or does not decode
/// ends the link, since the other end is then not the program it should be.
class WebChannel : public QObject {
    Q_OBJECT
public:
    /// Takes `socket` (connected or connecting) as its child.
    explicit WebChannel(QLocalSocket* socket, QObject* parent = nullptr);
    ~WebChannel() override;

    /// Queues one message; false when the link is closed.
    bool send(const QCborMap& message);
    /// True while the socket is connected.
    bool isOpen() const;
    /// Closes the link; `closed` follows.
    void close();

    /// The longest frame either side accepts.
    static constexpr int kMaxFrame = 1 << 20;

    /// What the next frame of received bytes is.
    enum class Frame { Incomplete, Message, Broken };
    /// Takes the first frame off `buffer`: `Message` with it in `message`; `Incomplete` (the
    /// buffer left as it is) until its bytes are all there; `Broken` for one too long or not a
    /// CBOR map, after which nothing more of the buffer may be read.
    static Frame takeFrame(QByteArray& buffer, QCborMap& message);

signals:
    void received(const QCborMap& message);
    /// Emitted once, when the socket has gone (closed, failed or a bad frame).
    void closed();

private:
    void readFrames();
    void finish();

    QPointer<QLocalSocket> m_socket;
    QByteArray m_buffer;
    bool m_closed = false;
};

/// The message names of the link.
namespace WebMessage {
// client -> helper
inline constexpr char kOpen[] = "open";     // page, url: load this address in a new page
inline constexpr char kShow[] = "show";     // page, width, height: the window is embedded; show it
inline constexpr char kResize[] = "resize"; // page, width, height
inline constexpr char kClose[] = "close";   // page: the page was closed
inline constexpr char kScript[] = "script"; // page, source: runs a script (test hook only)
// helper -> client
inline constexpr char kWindow[] = "window"; // page, id: the native window of the page
inline constexpr char kLoaded[] = "loaded"; // page, ok, url, title: one load has finished
inline constexpr char kOpened[] = "opened"; // url: the desktop opener was asked (test hook only)
inline constexpr char kResult[] = "result"; // page, value: what a script gave, as text (test hook)
} // namespace WebMessage
