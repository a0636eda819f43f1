#pragma once

#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

class QLocalServer;
class QProcess;
class QTimer;
class WebChannel;
class WebPageLink;

/// The client's side of its web helper `orvane-web`, the program that runs the web engine. The
/// helper is started with the first open page and ended when the last one closes (or with the
/// application); when it cannot start or goes away, every open page fails.
class WebHelperLink : public QObject {
    Q_OBJECT
public:
    /// The link of this process, a child of the application object.
    static WebHelperLink& shared();
    ~WebHelperLink() override;

    /// Opens `url` in a new page of the helper, starting it when none runs. The page lives until
    /// `parent` deletes it (or it is deleted); its end closes the helper's page.
    WebPageLink* open(const QUrl& url, QObject* parent);

    /// The helper program: $ORVANE_WEB_HELPER when set, else `orvane-web` beside this program.
    static QString helperPath();
    /// The process id of the running helper, 0 when none runs.
    qint64 helperPid() const;
    /// Pages open in the helper.
    int openPages() const { return int(m_pages.size()); }

signals:
    /// The helper's desktop opener was asked to open `url` (reported by the helper's test hooks).
    void desktopOpenRequested(const QUrl& url);
    /// The helper process has ended.
    void helperEnded();

private:
    friend class WebPageLink;
    explicit WebHelperLink(QObject* parent);

    void start();
    void stop();
    /// Ends the helper at once, waiting a moment for it to quit: at the application's end.
    void shutDown();
    void fail(const QString& why);
    void send(const QCborMap& message);
    void detach(int page);
    void onConnection();
    void onMessage(const QCborMap& message);

    QLocalServer* m_server = nullptr;
    QProcess* m_process = nullptr;
    WebChannel* m_channel = nullptr;
    QTimer* m_startTimer = nullptr;
    QList<QCborMap> m_pending;
    QHash<int, QPointer<WebPageLink>> m_pages;
    int m_nextPage = 1;
};

/// One web page of the helper, as its owner in the client sees it.
class WebPageLink : public QObject {
    Q_OBJECT
public:
    ~WebPageLink() override;

    int id() const { return m_id; }
    /// The address the last finished load showed; empty before.
    QUrl url() const { return m_url; }
    /// True once the helper could not be started or has gone.
    bool hasFailed() const { return m_failed; }
    /// Loads finished so far.
    int loads() const { return m_loads; }

    /// The page's window is embedded at `size`: the helper shows it.
    void show(const QSize& size);
    void resize(const QSize& size);
    /// Runs `source` in the page's main frame; `scriptResult` gives its value as text. Only a
    /// helper started with test hooks obeys.
    void runScript(const QString& source);

signals:
    /// The native window of the page, to embed.
    void windowReady(quintptr windowId);
    /// A load has finished (`ok` false for a failed one) at `url`; `title` is the document's.
    void loaded(bool ok, const QUrl& url, const QString& title);
    /// The helper could not be started or has gone; the page shows nothing more.
    void failed();
    /// What a script of `runScript` gave.
    void scriptResult(const QString& value);

private:
    friend class WebHelperLink;
    WebPageLink(WebHelperLink* link, int id, QObject* parent);
    void markFailed();

    QPointer<WebHelperLink> m_link;
    int m_id = 0;
    QUrl m_url;
    bool m_failed = false;
    int m_loads = 0;
};
