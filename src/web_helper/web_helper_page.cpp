/*
 * Applies WebRules at two points of the web engine: a page asks before a frame navigates, and the
 * request guard looks at the requests themselves. Refusals are logged with the scheme rather than
 * the whole address.
 */
#include "web_helper_page.h"

#include "web_rules.h"

#include <QLoggingCategory>
#include <QWebEngineCertificateError>

namespace {
Q_LOGGING_CATEGORY(lcHelperPage, "vexa.web.page")
}

WebHelperPage::WebHelperPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
        qCInfo(lcHelperPage) << "certificate refused:" << error.type();
        // The error is answered here, in the signal, so the load fails without a question to the
        // user.
        error.rejectCertificate();
    });
}

bool WebHelperPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                            bool isMainFrame) {
    Q_UNUSED(type);
    const bool allowed = WebRules::navigationAllowed(url, isMainFrame);
    if (!allowed)
        qCInfo(lcHelperPage) << "navigation refused, scheme" << url.scheme() << "main frame"
                             << isMainFrame;
    return allowed;
}

void WebRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const auto type = info.resourceType();
    // Navigation preloads count as documents too; otherwise a frame's document could be judged by
    // the looser subresource rule, which lets data: and blob: through.
    const bool document =
        type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
        type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame ||
        type == QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame ||
        type == QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame;
    if (!WebRules::requestAllowed(info.requestUrl(), document)) {
        qCInfo(lcHelperPage) << "request refused, scheme" << info.requestUrl().scheme();
        info.block(true);
    }
}
