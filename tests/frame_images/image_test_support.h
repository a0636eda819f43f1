#pragma once

// Enciphered pictures on the stand-in's file server, as the image hosts serve them.
#include "build_settings.h"
#include "core/standin_server.h"
#include "net/enc_decrypt.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace ImageTest {

/// A picture of `size` filled with `color`, as PNG bytes.
inline QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// `plain` enciphered with the media key, as the hosts store pictures.
inline QByteArray encipher(const QByteArray& plain) {
    return EncDecrypt::aesEncrypt(plain, QByteArray(BuildSettings::mediaKey),
                                  QByteArray(BuildSettings::mediaIv))
        .value_or(QByteArray());
}

/// Serves `bytes` at `path` and gives the address of the file.
inline QString serve(StandinServer& server, const std::string& path, const QByteArray& bytes) {
    server.putFile(path, bytes.toStdString(), "application/octet-stream");
    return QString::fromStdString(server.filesUrl() + path);
}

/// How many times the stand-in was asked for `path`.
inline int requestsFor(StandinServer& server, const std::string& path) {
    return int(server.log().entriesFor(path).size());
}

} // namespace ImageTest
