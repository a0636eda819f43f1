/*
 * Checks a URL's form, scheme and host; relative and file URLs fail.
 */
#include "web_address.h"

#include <QUrl>

bool WebAddress::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}
