#include "web/normal_web_state.h"

#include "overlays/load_status.h"
#include "web/normal_web.h"
#include "web/normal_web_page.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

Q_LOGGING_CATEGORY(lcNormalWeb, "vexa.frame.web")

// The page may post to these channels; their messages are taken and dropped, so that pages
// written for the app do not fail on a missing object.
QWebEngineScript channelsScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("orvaneChannels"));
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

} // namespace

QString NormalWebState::titleOf(const QString& documentTitle) {
    QString title = documentTitle;
    return title.remove(u'"');
}

void NormalWebState::onCreate() {
    const QString argument = page<NormalWeb>()->url();
    m_address = QUrl::fromPercentEncoding(argument.toUtf8());
    m_loadable = NormalWebPage::isWebAddress(QUrl(m_address));
    if (!m_address.isEmpty() && !m_loadable)
        qCInfo(lcNormalWeb) << "not a web address, not loaded";
}

QWidget* NormalWebState::pageBody() {
    // An address the view must not load is shown like a missing one.
    if (!m_loadable) {
        if (!m_placeholder)
            m_placeholder = LoadStatus::noData();
        return m_placeholder;
    }
    if (!m_view) {
        m_view = new QWebEngineView;
        m_view->setObjectName(QStringLiteral("webView"));
        auto* webPage = new NormalWebPage(m_view);
        QWebEngineSettings* settings = webPage->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        webPage->scripts().insert(channelsScript());
        m_view->setPage(webPage);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) { pageLoaded(); });
        m_view->load(QUrl(m_address));
    }
    return m_view;
}

void NormalWebState::pageLoaded() {
    if (!m_view)
        return;
    QPointer<NormalWebState> self(this);
    m_view->page()->runJavaScript(QStringLiteral("document.title"), [self](const QVariant& v) {
        if (self)
            self->setAppTitle({.title = titleOf(v.toString())});
    });
}
