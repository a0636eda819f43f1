#pragma once

#include <QUrl>
#include <QWebEnginePage>

/// The web page of the in-app view: it follows only http and https addresses in its main frame.
/// Certificate errors are never accepted, so a page whose certificate fails does not load.
class NormalWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit NormalWebPage(QObject* parent = nullptr);

    /// True for an absolute http or https address with a host.
    static bool isWebAddress(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
