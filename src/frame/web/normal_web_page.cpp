/*
 * Limits main-frame navigation to http and https addresses that name a host.
 */
#include "web/normal_web_page.h"

NormalWebPage::NormalWebPage(QObject* parent) : QWebEnginePage(parent) {}

bool NormalWebPage::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool NormalWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                            bool isMainFrame) {
    Q_UNUSED(type);
    // Requests from sub-frames are not held to this rule.
    if (isMainFrame && !isWebAddress(url))
        return false;
    return true;
}
