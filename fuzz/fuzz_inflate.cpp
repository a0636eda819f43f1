// HttpClient::decode, the reply inflater: a reply's pieces as they came, with the encoding the
// server named, joined and inflated to at most a bound.
//
// Input: a mode byte, a byte for the bound and a byte for the cuts, then the body. The mode's
// lowest two bits pick the encoding ("", "gzip", "deflate", or "x-gzip"; mode 255 an unknown one);
// the next bit: the body as it came (0), or the body compressed here first in that encoding
// (gzip, zlib, or raw deflate when bit 3 is set), which must come back byte for byte when it fits
// the bound. The bound is 2^(b % 21) bytes; the body is cut into pieces at every c-th byte.
#include "fuzz_input.h"

#include "net/http_client.h"

#include <zlib.h>

namespace {

QByteArray compressed(const QByteArray& plain, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::uint8_t mode = data[0];
    const qint64 maxBytes = qint64(1) << (data[1] % 21);
    const int cut = data[2] == 0 ? 0 : data[2];
    const QByteArray rest(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    static const char* const kEncodings[] = {"", "gzip", "deflate", "x-gzip"};
    const QByteArray encoding = mode == 255 ? QByteArray("br") : QByteArray(kEncodings[mode & 3]);
    const bool roundTrip = (mode & 4) && mode != 255 && !encoding.isEmpty();
    QByteArray body = rest;
    bool exact = roundTrip;
    if (roundTrip) {
        const bool raw = (mode & 8) && encoding == "deflate";
        body = compressed(rest, raw ? -15 : encoding == "deflate" ? 15 : 15 + 16);
        FUZZ_CHECK(!body.isEmpty());
        // A raw stream that happens to begin like a zlib or gzip header is read as one first.
        const auto b0 = std::uint8_t(body[0]), b1 = std::uint8_t(body.size() > 1 ? body[1] : 0);
        if (raw && (((b0 & 0x0f) == 8 && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0) ||
                    (b0 == 0x1f && b1 == 0x8b)))
            exact = false;
    }

    HttpClient::Reply reply;
    reply.contentEncoding = encoding;
    if (cut == 0) {
        reply.pieces.append(body);
    } else {
        for (qsizetype at = 0; at < body.size(); at += cut)
            reply.pieces.append(body.mid(at, cut));
    }
    const bool ok = HttpClient::decode(reply, maxBytes);
    // Whatever it holds, the body never passes the bound, and the pieces are let go.
    FUZZ_CHECK(reply.pieces.isEmpty() && reply.contentEncoding.isEmpty());
    if (ok)
        FUZZ_CHECK(reply.body.size() <= maxBytes);
    if (encoding.isEmpty())
        FUZZ_CHECK(ok == (body.size() <= maxBytes) && (!ok || reply.body == body));
    if (mode == 255)
        FUZZ_CHECK(!ok);
    if (exact)
        FUZZ_CHECK(ok == (rest.size() <= maxBytes) && (!ok || reply.body == rest));
    return 0;
}
