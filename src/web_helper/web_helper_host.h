#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QCborMap;
class QWidget;
class QWebEngineProfile;
class QWebEngineView;
class WebChannel;
class WebRequestGuard;

/// The helper's side of the link: one web view per page the client has open, each in a window
/// of its own that the client embeds.
class WebHelperHost : public QObject {
    Q_OBJECT
public:
    /// `hookSchemes` non-empty turns the test hooks on: scripts from the client are run, and the
    /// desktop opener reports any address of these schemes instead of opening it.
    WebHelperHost(WebChannel* channel, const QStringList& hookSchemes, QObject* parent = nullptr);
    ~WebHelperHost() override;

    /// For the test hooks' opener: tells the client an address reached the desktop opener.
    Q_INVOKABLE void reportOpened(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendWindow(int page, QWidget* view);
    void onMessage(const QCborMap& message);
    void openPage(int page, const QUrl& url);
    void pageLoaded(int page, bool ok);
    void sendLoaded(int page, bool ok, const QString& title);

    WebChannel* m_channel;
    bool m_hooks = false;
    QStringList m_hookSchemes;
    QWebEngineProfile* m_profile = nullptr;
    WebRequestGuard* m_guard = nullptr;
    QHash<int, QPointer<QWebEngineView>> m_views;
};
