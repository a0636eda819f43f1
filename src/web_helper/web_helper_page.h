#pragma once

#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

/// A page of the web helper: every navigation of every frame is checked, certificate errors are
/// refused, and new windows are not opened.
class WebHelperPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebHelperPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

/// Checks every request of every frame of the helper's profile before it is made.
class WebRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
