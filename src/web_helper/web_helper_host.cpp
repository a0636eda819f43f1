/*
 * Carries out the client's page messages and reports back over the same channel. An open message
 * makes a view under the client's page number, sends its native window id and starts the load.
 * Later messages look the view up by that number in m_views and are dropped when it is not there.
 * The views share one profile, with its request interceptor and injected script. When a load ends,
 * the title is fetched from the page by script before the result is sent.
 */
#include "web_helper_host.h"

#include "web_address.h"
#include "web_channel.h"
#include "web_helper_page.h"

#include <QCborMap>
#include <QDesktopServices>
#include <QEvent>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

Q_LOGGING_CATEGORY(lcHelperHost, "vexa.web.host")

// The page may post to these channels; their messages are taken and dropped, so that pages
// written for the app do not fail on a missing object.
QWebEngineScript channelsScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("orvaneChannels"));
    // The objects must exist before the page's first script runs, and in the world that script
    // sees; an isolated world would hide them from it.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral(
        "(function () {"
        "  ['openRecharge', 'openVip', 'toInvite'].forEach(function (name) {"
        "    if (!window[name]) window[name] = { postMessage: function (message) {} };"
        "  });"
        "})();"));
    return script;
}

void applySettings(QWebEngineSettings* settings) {
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

// Starts a message about one page, to which the caller adds the fields of its op. reportOpened
// builds its own map because it has no page number to give.
QCborMap message(const char* op, int page) {
    QCborMap m;
    m.insert(QStringLiteral("op"), QString::fromLatin1(op));
    m.insert(QStringLiteral("page"), page);
    return m;
}

// Keeps both sides within 1 to 16384. A missing field reads as 0, so no width with a height of
// 20000 gives 1 by 16384.
QSize sizeOf(const QCborMap& m) {
    return QSize(int(m.value(QStringLiteral("width")).toInteger()),
                 int(m.value(QStringLiteral("height")).toInteger()))
        .expandedTo(QSize(1, 1))
        .boundedTo(QSize(16384, 16384));
}

} // namespace

WebHelperHost::WebHelperHost(WebChannel* channel, const QStringList& hookSchemes, QObject* parent)
    : QObject(parent), m_channel(channel), m_hooks(!hookSchemes.isEmpty()) {
    // A profile of its own, kept in memory only, whose every request is checked.
    m_profile = new QWebEngineProfile(this);
    m_guard = new WebRequestGuard(this);
    m_profile->setUrlRequestInterceptor(m_guard);
    applySettings(m_profile->settings());
    m_profile->scripts()->insert(channelsScript());
    m_hookSchemes = hookSchemes;
    // The handler is called by its name, so this string must match the invokable method. With no
    // hook schemes the desktop opener is left as it is.
    for (const QString& scheme : hookSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "reportOpened");
    connect(channel, &WebChannel::received, this, &WebHelperHost::onMessage);
}

// The views have no parent and are deleted by hand here. The profile is a child of this object, so
// the QObject base destroys it only after this body has run.
WebHelperHost::~WebHelperHost() {
    for (const QString& scheme : std::as_const(m_hookSchemes))
        QDesktopServices::unsetUrlHandler(scheme);
    // Pages go before their profile.
    for (const QPointer<QWebEngineView>& view : std::as_const(m_views))
        delete view.data();
    m_views.clear();
}

void WebHelperHost::reportOpened(const QUrl& url) {
    QCborMap m;
    m.insert(QStringLiteral("op"), QString::fromLatin1(WebMessage::kOpened));
    m.insert(QStringLiteral("url"), url.toString());
    m_channel->send(m);
}

void WebHelperHost::onMessage(const QCborMap& m) {
    const QString op = m.value(QStringLiteral("op")).toString();
    // A missing or non-numeric page reads as 0, a number openPage refuses, so it matches no view
    // below.
    const int page = int(m.value(QStringLiteral("page")).toInteger());
    if (op == QLatin1String(WebMessage::kOpen)) {
        // Strict parsing makes a malformed address invalid instead of repairing it; openPage then
        // reports a failed load.
        openPage(page, QUrl(m.value(QStringLiteral("url")).toString(), QUrl::StrictMode));
        return;
    }
    QWebEngineView* view = m_views.value(page);
    if (!view)
        return;
    // The client's container places the window inside itself; here only its size is followed.
    if (op == QLatin1String(WebMessage::kShow)) {
        view->resize(sizeOf(m));
        view->show();
    } else if (op == QLatin1String(WebMessage::kResize)) {
        view->resize(sizeOf(m));
    } else if (op == QLatin1String(WebMessage::kClose)) {
        // Taken out of the map first, so that a window change or load end arriving before the
        // deferred deletion finds no page and sends nothing.
        m_views.remove(page);
        view->hide();
        view->deleteLater();
    } else if (op == QLatin1String(WebMessage::kScript) && m_hooks) {
        // The script answers later, perhaps after this host has gone, so the callback holds a
        // guarded pointer.
        QPointer<WebHelperHost> self(this);
        view->page()->runJavaScript(m.value(QStringLiteral("source")).toString(),
                                    [self, page](const QVariant& value) {
                                        if (!self)
                                            return;
                                        QCborMap result = message(WebMessage::kResult, page);
                                        result.insert(QStringLiteral("value"), value.toString());
                                        self->m_channel->send(result);
                                    });
    }
}

void WebHelperHost::openPage(int page, const QUrl& url) {
    // A number already in use keeps its first view; the second open is dropped without a reply.
    if (page <= 0 || m_views.contains(page))
        return;
    auto* view = new QWebEngineView;
    view->setWindowFlags(Qt::FramelessWindowHint);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* webPage = new WebHelperPage(m_profile, view);
    applySettings(webPage->settings());
    view->setPage(webPage);
    // Entered before the event filter is installed, since the filter reports only a view it finds
    // under its own number.
    m_views.insert(page, view);

    // The engine's drawing widget makes Qt create the view's window anew once it arrives: each
    // new window is reported, for the client to embed in place of the one before.
    view->installEventFilter(this);
    view->setProperty("orvanePage", page);
    sendWindow(page, view);

    connect(view, &QWebEngineView::loadFinished, this,
            [this, page](bool ok) { pageLoaded(page, ok); });
    // The window has been reported by now, so a refused address leaves an empty page open until
    // the client closes it. The client learns of the refusal from a loaded message with ok false.
    if (!WebAddress::isWebAddress(url)) {
        qCInfo(lcHelperHost) << "not a web address, not loaded";
        sendLoaded(page, false, {});
        return;
    }
    view->load(url);
}

void WebHelperHost::sendWindow(int page, QWidget* view) {
    QCborMap window = message(WebMessage::kWindow, page);
    // winId creates the native window if there is none yet, so the client gets an id before the
    // view is first shown.
    window.insert(QStringLiteral("id"), qint64(view->winId()));
    m_channel->send(window);
}

bool WebHelperHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WinIdChange) {
        auto* view = qobject_cast<QWebEngineView*>(watched);
        const int page = watched->property("orvanePage").toInt();
        // internalWinId only reads the id. A view that has just lost its window gives 0 and is
        // skipped, where winId would create a new window.
        if (view && m_views.value(page) == view && view->internalWinId())
            sendWindow(page, view);
    }
    return QObject::eventFilter(watched, event);
}

void WebHelperHost::pageLoaded(int page, bool ok) {
    QWebEngineView* view = m_views.value(page);
    if (!view)
        return;
    QPointer<WebHelperHost> self(this);
    // The title comes back asynchronously, so the loaded message leaves after this method returns.
    // It is asked for after a failed load too, with ok passed through unchanged.
    view->page()->runJavaScript(QStringLiteral("document.title"),
                                [self, page, ok](const QVariant& title) {
                                    if (self)
                                        self->sendLoaded(page, ok, title.toString());
                                });
}

void WebHelperHost::sendLoaded(int page, bool ok, const QString& title) {
    // The page may have been closed while its title was being fetched; the message is then still
    // sent, with an empty url.
    QWebEngineView* view = m_views.value(page);
    QCborMap m = message(WebMessage::kLoaded, page);
    m.insert(QStringLiteral("ok"), ok);
    // This is the view's address at the time of sending, which after a redirect differs from the
    // one the client asked for.
    m.insert(QStringLiteral("url"), view ? view->url().toString() : QString());
    m.insert(QStringLiteral("title"), title);
    m_channel->send(m);
}
