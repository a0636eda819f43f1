// WebChannel::takeFrame, the reading of the frames on the link between the client and its web
// helper: a 4-byte big-endian length, then a CBOR map.
//
// Input: a mode byte, then the bytes. Even mode: the bytes arrive as they are, in pieces of
// (mode / 2 + 1) bytes, and frames are taken as a channel takes them. Odd mode: the bytes are
// put into maps (a text and a byte-array value), each framed here, and must come back one by one.
#include "fuzz_input.h"

#include "web_channel.h"

#include <QCborValue>
#include <QtEndian>

namespace {

QByteArray framed(const QCborMap& message) {
    const QByteArray body = message.toCborValue().toCbor();
    char header[4];
    qToBigEndian<quint32>(quint32(body.size()), header);
    return QByteArray(header, 4) + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;

    if (in.mode % 2 == 1) {
        QByteArray stream;
        QList<QCborMap> sent;
        for (qsizetype at = 0; at < in.rest.size(); at += 64) {
            QCborMap message;
            const QByteArray piece = in.rest.mid(at, 64);
            message.insert(QStringLiteral("op"), QString::fromUtf8(piece));
            message.insert(QStringLiteral("page"), int(at));
            message.insert(QStringLiteral("bytes"), piece);
            sent.append(message);
            stream += framed(message);
        }
        for (const QCborMap& message : sent) {
            QCborMap got;
            FUZZ_CHECK(WebChannel::takeFrame(stream, got) == WebChannel::Frame::Message);
            FUZZ_CHECK(got == message);
        }
        QCborMap none;
        FUZZ_CHECK(stream.isEmpty() &&
                   WebChannel::takeFrame(stream, none) == WebChannel::Frame::Incomplete);
        return 0;
    }

    const qsizetype step = in.mode / 2 + 1;
    QByteArray buffer;
    for (qsizetype at = 0; at < in.rest.size(); at += step) {
        buffer += in.rest.mid(at, step);
        for (;;) {
            const QByteArray before = buffer;
            QCborMap message;
            const WebChannel::Frame frame = WebChannel::takeFrame(buffer, message);
            if (frame == WebChannel::Frame::Broken)
                return 0;
            if (frame == WebChannel::Frame::Incomplete) {
                FUZZ_CHECK(buffer == before);
                break;
            }
            // A frame taken is exactly its length's bytes off the front.
            const quint32 length = qFromBigEndian<quint32>(before.constData());
            FUZZ_CHECK(length <= quint32(WebChannel::kMaxFrame));
            FUZZ_CHECK(buffer == before.mid(4 + qsizetype(length)));
            // And its map, framed again, reads back the same.
            QByteArray again = framed(message);
            QCborMap back;
            FUZZ_CHECK(WebChannel::takeFrame(again, back) == WebChannel::Frame::Message);
            FUZZ_CHECK(again.isEmpty());
            FUZZ_CHECK(back.toCborValue().toCbor() == message.toCborValue().toCbor());
        }
    }
    return 0;
}
