/*
 * Carries CBOR maps over a local socket. Received bytes gather in one buffer, from which
 * readFrames takes whole frames in order and emits them, leaving a partial one for the next read.
 * A lost socket, a bad frame and a call to close all end in finish, which sets m_closed so that
 * the closing is announced once.
 */
#include "web_channel.h"

#include <QCborValue>
#include <QLocalSocket>
#include <QtEndian>

WebChannel::WebChannel(QLocalSocket* socket, QObject* parent) : QObject(parent), m_socket(socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &WebChannel::readFrames);
    connect(socket, &QLocalSocket::disconnected, this, &WebChannel::finish);
    // A connection attempt that fails emits no disconnected signal, so the error itself ends the
    // link. An error on a socket still connected is passed over.
    connect(socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (m_socket && m_socket->state() != QLocalSocket::ConnectedState)
            finish();
    });
}

WebChannel::~WebChannel() {
    m_closed = true;
}

bool WebChannel::isOpen() const {
    return !m_closed && m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool WebChannel::send(const QCborMap& message) {
    if (!isOpen())
        return false;
    const QByteArray body = message.toCborValue().toCbor();
    // An oversized message is refused with the link left open; once sent, it would make the
    // receiver end the link.
    if (body.size() > kMaxFrame)
        return false;
    char header[4];
    qToBigEndian<quint32>(quint32(body.size()), header);
    m_socket->write(header, 4);
    m_socket->write(body);
    return true;
}

void WebChannel::close() {
    if (m_socket)
        m_socket->disconnectFromServer();
    finish();
}

WebChannel::Frame WebChannel::takeFrame(QByteArray& buffer, QCborMap& message) {
    if (buffer.size() < 4)
        return Frame::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Tested before waiting for the body, so a huge length is never buffered for, and 4 + length
    // cannot wrap.
    if (length > quint32(kMaxFrame))
        return Frame::Broken;
    if (buffer.size() < qsizetype(4 + length))
        return Frame::Incomplete;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(buffer.mid(4, length), &error);
    buffer.remove(0, 4 + length);
    if (error.error != QCborError::NoError || !value.isMap())
        return Frame::Broken;
    message = value.toMap();
    return Frame::Message;
}

void WebChannel::readFrames() {
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    while (!m_closed) {
        QCborMap message;
        const Frame frame = takeFrame(m_buffer, message);
        if (frame == Frame::Incomplete)
            return;
        if (frame == Frame::Broken) {
            close();
            return;
        }
        // A receiver may delete this channel in its slot; the loop must then touch no member.
        QPointer<WebChannel> self(this);
        emit received(message);
        if (!self)
            return;
    }
}

void WebChannel::finish() {
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}
