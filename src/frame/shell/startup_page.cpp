/*
 * Shows a first screen while a server line is being checked, then an optional advert with a
 * countdown pill, then the shell. Control starts in the constructor: it builds a view, waits for
 * the first paint and for TLS, then runs checkLine(), whose result arrives in lineFailed() or
 * lineChosen(). State changes go through setState() to build(), which picks a view from
 * AppGlobal::currentLine, m_splash and m_checking. The view methods return the present body when
 * it is already of their kind, and replaceBody() then leaves it in place.
 */
#include "shell/startup_page.h"

#include "cards/card_fields.h"
#include "global/app_global.h"
#include "images/netimage_tool.h"
#include "model/json_reader.h"
#include "net/line_selection.h"
#include "net/tls_settings.h"
#include "overlays/load_status.h"
#include "shell/index_page.h"
#include "store/box_keys.h"
#include "store/kv_box.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/pill_button.h"
#include "widgets/tap_box.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

// Read when a page is constructed, so a change reaches pages made later.
int g_tickMs = 1000;

int g_firstFrameWaitMs = 500;

// Calls `start` once, queued behind the first paint of the page's window (the frame is on the
// screen by then), or after `g_firstFrameWaitMs` if no paint comes first.
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWidget* page, std::function<void()> start)
        : QObject(page), m_page(page), m_start(std::move(start)) {
        // The filter sits on the application because the first paint may go to any widget of the
        // window, not to the page itself.
        qApp->installEventFilter(this);
        QTimer::singleShot(g_firstFrameWaitMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_page->window()) {
            qApp->removeEventFilter(this);
            // The filter sees the event before the widget does, so calling fire() directly would
            // start the work ahead of the painting.
            QMetaObject::invokeMethod(
                this, [this] { fire(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fire() {
        // The paint and the timer can both lead here; the second finds m_start empty and does
        // nothing.
        if (!m_start)
            return;
        qApp->removeEventFilter(this);
        // Moved out and cleared before the call, so that a fire() reached from within start()
        // finds nothing to run.
        const std::function<void()> start = std::move(m_start);
        m_start = nullptr;
        deleteLater();
        start();
    }

    QWidget* m_page;
    std::function<void()> m_start;
};

// The advert over the whole page, its picture fitted to the page's height and centred, with the
// pill in the top right corner.
class SplashLayer : public QWidget {
public:
    SplashLayer(QWidget* advert, NetImageTool* picture, QWidget* pill)
        : m_advert(advert), m_picture(picture), m_pill(pill) {
        m_advert->setParent(this);
        m_pill->setParent(this);
        m_pill->raise();
        QObject::connect(m_picture, &NetImageTool::imageShown, this, [this] { relayout(); });
    }

    void relayout() {
        // Until the picture is there its placeholder takes the whole page.
        QRect area = rect();
        const QSize image = m_picture->sourceSize();
        if (!image.isEmpty()) {
            // Keeps the picture's proportions at full height: on a 1000 by 600 page a 400 by 800
            // picture gets 600 * 400 / 800 = 300 pixels and starts at x = 350. A 1600 by 800 one
            // would need 1200 and is limited to the page's 1000. The test above also keeps a zero
            // height out of the division.
            const int fitted =
                std::min(width(), px(double(height()) * image.width() / image.height()));
            area = QRect((width() - fitted) / 2, 0, fitted, height());
        }
        m_advert->setGeometry(area);
        const QSize hint = m_pill->sizeHint();
        const int pillWidth = std::max(hint.width(), m_pill->minimumWidth());
        m_pill->setGeometry(width() - px(w(15)) - pillWidth, px(StyleTheme::topHeight() + w(10)),
                            pillWidth, hint.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        relayout();
    }

private:
    QWidget* m_advert;
    NetImageTool* m_picture;
    QWidget* m_pill;
};

} // namespace

StartupPage::StartupPage(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(StyleTheme::whiteColor));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (KvBox* box = AppGlobal::settingsBox) {
        // A value of another kind is no advert rather than a broken first screen.
        if (BoxKeys::adsmap.isSet(*box)) {
            if (std::optional<Json> stored = BoxKeys::adsmap.read(*box))
                m_splash = std::move(*stored);
        }
        m_officeSite = BoxKeys::officeWeb.read(*box).value_or(QString());
    }

    m_timer.setInterval(g_tickMs);
    connect(&m_timer, &QTimer::timeout, this, &StartupPage::tick);

    build();
    // The line check brings up the TLS library on a thread of its own, which held up the first
    // frame by a tenth while both ran: it starts once the frame is painted, and sends once the
    // library is ready.
    new AfterFirstFrame(this, [this] { TlsSettings::whenReady(this, [this] { checkLine(); }); });
}

StartupPage::~StartupPage() = default;

IndexPage* StartupPage::shell() const {
    return m_shell;
}

void StartupPage::setTickInterval(int ms) {
    // A QTimer with interval 0 fires on each pass of the event loop, so the least is 1 ms.
    g_tickMs = std::max(1, ms);
}

int StartupPage::tickInterval() {
    return g_tickMs;
}

void StartupPage::setFirstFrameWait(int ms) {
    g_firstFrameWaitMs = std::max(0, ms);
}

void StartupPage::checkLine() {
    // A retry tapped while a check runs is dropped; both results clear the flag, so a later one
    // gets through.
    if (m_lineCheckRunning)
        return;
    m_lineCheckRunning = true;
    Utils::checkLineAsync(
        this, [this] { lineFailed(); }, [this] { lineChosen(); });
}

void StartupPage::lineFailed() {
    m_lineCheckRunning = false;
    m_checking = false;
    setState();
}

void StartupPage::lineChosen() {
    m_lineCheckRunning = false;
    // m_started lets one success through, so the countdown cannot be started twice.
    if (m_started != 0)
        return;
    m_started = 1;
    startCountdown();
}

void StartupPage::startCountdown() {
    if (!m_splash) {
        setState();
        return;
    }
    // Not rebuilt now: the view the page shows stays one more step, then the pill shows 5.
    m_timer.start();
}

// From m_countdown 2 the steps are 1, then 0, where the pill changes from a number to its text,
// and the next timeout stops the timer. Reaching 0 does not close the advert: that waits for
// skip().
void StartupPage::tick() {
    if (m_countdown > 0) {
        --m_countdown;
        setState();
    } else {
        m_timer.stop();
    }
}

// The pill is on the page during the countdown too, so clicks before 0 must be ignored. Without
// m_splash the next build() shows the shell.
void StartupPage::skip() {
    if (m_countdown >= 1)
        return;
    m_splash.reset();
    setState();
}

void StartupPage::setState() {
    m_rebuild.request();
}

void StartupPage::build() {
    m_rebuild.cancel();
    // The token-invalid dialog stands over whatever the start page shows.
    AppGlobal::appContext = this;
    if (!AppGlobal::currentLine.isEmpty()) {
        if (m_splash)
            replaceBody(splashView(), View::Splash);
        else
            replaceBody(shellView(), View::Shell);
    } else if (m_checking) {
        replaceBody(waitingView(), View::Waiting);
    } else {
        replaceBody(netErrorView(), View::NetError);
    }
    emit built(m_view);
}

void StartupPage::replaceBody(QWidget* next, View view) {
    // The view methods run first, as arguments, and compare m_view with their own kind, so it must
    // not change before this point.
    m_view = view;
    if (next == m_body)
        return;
    if (m_body) {
        layout()->removeWidget(m_body);
        // deleteLater() allows for a call still running in a widget of the old body, and hiding it
        // keeps it off the screen until then.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = next;
    layout()->addWidget(next);
    next->show();
}

QWidget* StartupPage::waitingView() {
    if (m_view == View::Waiting && m_body)
        return m_body;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("startupWaiting"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(px(w(20)), 0, px(w(20)), 0);
    column->setSpacing(0);
    column->addStretch(1);

    auto* waiting = new QLabel(Utils::txt(QStringLiteral("jcxlsd")));
    waiting->setTextFormat(Qt::PlainText);
    waiting->setAlignment(Qt::AlignCenter);
    StyleTheme::font({.size = 14, .color = QColor::fromRgba(StyleTheme::gray204Color)})
        .applyTo(waiting);
    column->addWidget(waiting, 0, Qt::AlignHCenter);
    column->addSpacing(px(w(20)));

    if (!m_officeSite.isEmpty()) {
        const QString site = m_officeSite;
        auto* office = new TapBox([site] { Utils::openURL(site); });
        office->setObjectName(QStringLiteral("startupOffice"));
        auto* officeLayout = new QVBoxLayout(office);
        officeLayout->setContentsMargins(0, 0, 0, 0);
        auto* label =
            new QLabel(Utils::txt(QStringLiteral("gwdzdz")) + QStringLiteral("：") + site);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        StyleTheme::font_red_246_14->applyTo(label);
        // Three lines at most; the font has to be applied first because its line spacing sets the
        // limit.
        label->setMaximumHeight(3 * label->fontMetrics().lineSpacing());
        officeLayout->addWidget(label);
        column->addWidget(office, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return view;
}

QWidget* StartupPage::netErrorView() {
    if (m_view == View::NetError && m_body)
        return m_body;
    // Checking stays false while the retry runs: this view stays until it succeeds.
    QWidget* view =
        LoadStatus::netErrorWork([this] { checkLine(); }, Utils::txt(QStringLiteral("wfljqsz")));
    view->setObjectName(QStringLiteral("startupNetError"));
    return view;
}

QWidget* StartupPage::splashView() {
    const QString pillText =
        m_countdown < 1 ? Utils::txt(QStringLiteral("tggg")) : QString::number(m_countdown);
    // Each countdown step comes through here, so the layer is reused: a new one would have to load
    // the picture again. The new text may change the pill's width, hence the relayout. The cast
    // relies on m_view, since a Splash body is a SplashLayer.
    if (m_view == View::Splash && m_body && m_pill) {
        m_pill->setText(pillText);
        static_cast<SplashLayer*>(m_body.data())->relayout();
        return m_body;
    }
    const QString link = CardFields::string(*m_splash, "url");
    auto* picture = new TapBox([link] {
        if (!link.isEmpty())
            Utils::openURL(link);
    });
    picture->setObjectName(QStringLiteral("startupAdvert"));
    if (link.isEmpty())
        picture->setCursor(Qt::ArrowCursor);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    auto* image = new NetImageTool(CardFields::string(*m_splash, "image"), 0, 0, BoxFit::FitHeight);
    image->setObjectName(QStringLiteral("startupAdvertPicture"));
    // The layer sets the size from the picture's proportions, so the widget's own size hint must
    // not hold it back.
    image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pictureLayout->addWidget(image);

    TextStyle pillStyle = StyleTheme::font({.size = 15, .color = Qt::white, .weight = 500});
    QColor pillColor = QColor::fromRgba(0x7F000000);
    auto* pill = new PillButton(pillText, pillColor, pillStyle);
    pill->setObjectName(QStringLiteral("startupSkipPill"));
    pill->setMetrics(w(35), w(14), w(35) / 2);
    pill->setMinimumWidth(px(w(35)));
    connect(pill, &PillButton::clicked, this, &StartupPage::skip);
    m_pill = pill;

    auto* layer = new SplashLayer(picture, image, pill);
    layer->setObjectName(QStringLiteral("startupSplash"));
    return layer;
}

QWidget* StartupPage::shellView() {
    // Made once and kept, so later builds return the same shell with the state it holds.
    if (!m_shell)
        m_shell = new IndexPage;
    return m_shell;
}
