/*
 * Accepts web addresses first, then a few exceptions that depend on the frame or the kind of
 * request.
 */
#include "web_rules.h"

#include "web_address.h"

#include <QUrl>

bool WebRules::navigationAllowed(const QUrl& url, bool isMainFrame) {
    if (WebAddress::isWebAddress(url))
        return true;
    if (isMainFrame || url.scheme() != u"about")
        return false;
    // QUrl splits about:srcdoc into scheme "about" and path "srcdoc".
    const QString path = url.path();
    return path == u"blank" || path == u"srcdoc";
}

bool WebRules::requestAllowed(const QUrl& url, bool isDocument) {
    if (WebAddress::isWebAddress(url))
        return true;
    if (isDocument)
        return false;
    const QString scheme = url.scheme();
    return scheme == u"data" || scheme == u"blob";
}
