/*
 * Percent-encodes text, additionally sparing the marks toPercentEncoding would escape by default.
 */
#include "util/utils_uri.h"

#include <QUrl>

namespace Utils {

QString encodeComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

} // namespace Utils
