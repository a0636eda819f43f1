#include "web/normal_web_state.h"

#include "overlays/load_status.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "web/normal_web.h"
#include "web_address.h"
#include "web_helper_link.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {
Q_LOGGING_CATEGORY(lcNormalWeb, "vexa.frame.web")
}

NormalWebState::~NormalWebState() {
    releaseWindow();
}

QString NormalWebState::titleOf(const QString& documentTitle) {
    QString title = documentTitle;
    return title.remove(u'"');
}

bool NormalWebState::canEmbed() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb" || platform == u"windows";
}

void NormalWebState::onCreate() {
    const QString argument = page<NormalWeb>()->url();
    m_address = QUrl::fromPercentEncoding(argument.toUtf8());
    m_loadable = WebAddress::isWebAddress(QUrl(m_address));
    if (!m_address.isEmpty() && !m_loadable)
        qCInfo(lcNormalWeb) << "not a web address, not loaded";
}

QWidget* NormalWebState::pageBody() {
    // An address that must not load, and a page whose helper failed, show the empty state.
    if (!m_loadable || m_failed) {
        if (!m_placeholder)
            m_placeholder = LoadStatus::noData();
        return m_placeholder;
    }
    if (!m_body) {
        m_body = new QWidget;
        m_body->setObjectName(QStringLiteral("webBody"));
        auto* layout = new QVBoxLayout(m_body);
        layout->setContentsMargins(0, 0, 0, 0);
        m_body->installEventFilter(this);

        m_link = WebHelperLink::shared().open(QUrl(m_address), this);
        connect(m_link, &WebPageLink::windowReady, this, &NormalWebState::embed);
        connect(m_link, &WebPageLink::failed, this, &NormalWebState::helperFailed);
        connect(m_link, &WebPageLink::loaded, this,
                [this](bool, const QUrl&, const QString& title) {
                    setAppTitle({.title = titleOf(title)});
                });
    }
    return m_body;
}

void NormalWebState::embed(quintptr windowId) {
    if (!m_body)
        return;
    // A later window of the same page replaces the one before.
    releaseWindow();
    if (!canEmbed()) {
        // No window of another process can be shown here: the page still loads and titles.
        if (QGuiApplication::platformName() == u"offscreen")
            m_link->show(m_body->size());
        return;
    }
    m_window = QWindow::fromWinId(WId(windowId));
    if (!m_window)
        return;
    m_container = QWidget::createWindowContainer(m_window, m_body);
    m_container->setObjectName(QStringLiteral("webView"));
    // A native container holds the helper's window at its own origin, which is where the helper
    // keeps it.
    m_container->winId();
    m_container->setFocusPolicy(Qt::StrongFocus);
    m_body->layout()->addWidget(m_container);
    m_link->show(m_body->size());
}

bool NormalWebState::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize && m_link && m_container)
        m_link->resize(m_body->size());
    return BaseWidgetState::eventFilter(watched, event);
}

void NormalWebState::helperFailed() {
    if (m_failed)
        return;
    m_failed = true;
    releaseWindow();
    if (m_link)
        m_link->deleteLater();
    Utils::hooks().showText(Utils::txt(QStringLiteral("wyjzsb")));
    setState();
}

void NormalWebState::onDestroy() {
    releaseWindow();
    delete m_link.data();
}

void NormalWebState::releaseWindow() {
    // Unmapped before the container lets it go, so the helper's window never shows on its own.
    if (m_window)
        m_window->hide();
    m_window = nullptr;
    if (m_container) {
        m_container->hide();
        m_container->deleteLater();
    }
    m_container = nullptr;
}
