/*
 * Shows one category's paged list with a banner carousel floating over its first row. The loader
 * given to `PagedList` fetches a page, keeps the banner of page 1 and puts a placeholder row in
 * front; `rebuild` then makes the real carousel, and `placeBanner` keeps it on that row as the
 * list scrolls. `m_bannerRun` is raised when the carousel must be made anew and is compared with
 * `m_bannerShown`, the run on screen. `updateOverlay` decides from the category type and the
 * user's VIP level whether the list is covered.
 */
#include "home/home_content_page.h"

#include "api/contents_api.h"
#include "cards/utils_views.h"
#include "home/home_list_delegate.h"
#include "home/secret_overlay.h"
#include "lists/easy_pull_refresh.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "store/base_store.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr double kBannerRatio = 3.0 / 7.0;
constexpr double kBannerGap = 10;

} // namespace

HomeContentPage::HomeContentPage(const Json& mid, const QString& type, QWidget* parent)
    : LazyPage({}, parent), m_mid(mid), m_type(type) {
    m_list = new PagedList(
        [this](int page, QObject* context, std::function<void(PagedList::Page)> done) {
            // The list is the context: an answer for a closed page is dropped.
            reqHomeCategoryList(
                m_mid, page, context,
                [this, page, done = std::move(done)](std::optional<RawResponseModel> reply) {
                    // Taken out before the call of `listPageOf`, which is given the reply by move.
                    Json banner = Json::array();
                    if (reply && page == 1 && reply->data.is_object()) {
                        const auto it = reply->data.find("banner");
                        if (it != reply->data.end() && it->is_array())
                            banner = *it;
                    }
                    PagedList::Page rows = listPageOf(std::move(reply));
                    if (page == 1 && !m_bannerAutoplay) {
                        // Whatever the refresh brought, the carousel moves again.
                        m_bannerAutoplay = true;
                        ++m_bannerRun;
                    }
                    if (rows.ok && page == 1) {
                        // Both are set before `done`, so that a rebuild caused by the new rows
                        // finds the new banner and a run that differs from the one shown.
                        m_banner = std::move(banner);
                        ++m_bannerRun;
                        // An empty first page shows the no-data view, carousel or not.
                        if (!m_banner.empty() && !rows.rows.empty())
                            rows.rows.insert(rows.rows.begin(), HomeListDelegate::bannerRow());
                    }
                    done(std::move(rows));
                });
        },
        this);

    PagedListWidget::Options white;
    white.background = QColor::fromRgba(StyleTheme::whiteColor);
    m_listWidget = new PagedListWidget(
        m_list,
        [this](RefreshListView* view) {
            auto* delegate = new HomeListDelegate(view, [this] { return bannerExtent(); });
            return delegate;
        },
        white);
    layout()->addWidget(m_listWidget);
    connect(m_list, &PagedList::changed, this, &HomeContentPage::rebuild);
    // The carousel stands still while a pull-to-refresh runs; the new first page starts it.
    connect(m_listWidget->container()->container(), &PullRefreshBase::headerStateChanged, this,
            [this](PullState state) {
                // `m_bannerAutoplay` doubles as the mark that the carousel is already stopped, so
                // one refresh stops it once.
                if (state != PullState::Running || !m_bannerView || !m_bannerAutoplay)
                    return;
                m_bannerAutoplay = false;
                ++m_bannerRun;
                rebuild();
            });
    connect(m_listWidget->listView(), &RefreshListView::contentMoved, this,
            &HomeContentPage::placeBanner);
    // The carousel is as wide as the column: a new scale makes it anew at its new size (the
    // list measures its first row again after this).
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        if (!m_bannerView)
            return;
        ++m_bannerRun;
        rebuild();
    });
}

bool HomeContentPage::overlayRule(const QString& type, std::optional<qint64> vipLevel) {
    // A missing level is not the same as level 0: with no user loaded the answer is false.
    return type == QLatin1String("secret") && vipLevel && *vipLevel == 0;
}

void HomeContentPage::onActivate() {
    m_list->load();
}

// The height of the placeholder row: the carousel plus the gap below it. Before there is a
// carousel its height is estimated: a content width of 700 gives 700 * 3 / 7 * 0.62 = 186.
int HomeContentPage::bannerExtent() const {
    const int swiper = m_bannerView ? m_bannerView->height()
                                    : qRound(StyleTheme::contentWidth() * kBannerRatio * 0.62);
    return swiper + wi(kBannerGap);
}

// Without a banner row the carousel goes; with one, it is remade only when absent or out of date,
// so loading further pages leaves a running carousel alone. `m_bannerView` is a QPointer and turns
// null on `delete`.
void HomeContentPage::rebuild() {
    const bool bannerRow = m_list->model()->size() > 0 && m_list->model()->item(0) &&
                           HomeListDelegate::isBannerRow(*m_list->model()->item(0));
    if (!bannerRow) {
        delete m_bannerView;
    } else if (!m_bannerView || m_bannerShown != m_bannerRun) {
        delete m_bannerView;
        m_bannerView = Utils::bannerScaleSwiper(m_bannerAutoplay, m_banner, kBannerRatio,
                                                StyleTheme::contentWidth());
        m_bannerView->setParent(m_listWidget->listView()->viewport());
        m_bannerShown = m_bannerRun;
        m_bannerView->show();
    }
    placeBanner();
    updateOverlay();
}

// The carousel is a child of the viewport, not part of the row, so it has to be moved by hand
// after a scroll or a rebuild. In a wider row it is centred: 460 in 500 starts 20 in.
void HomeContentPage::placeBanner() {
    if (!m_bannerView)
        return;
    RefreshListView* view = m_listWidget->listView();
    const QRect row = view->visualRect(m_list->model()->index(0, 0));
    if (!row.isValid()) {
        m_bannerView->hide();
        return;
    }
    const int x = row.left() + std::max(0, (row.width() - m_bannerView->width()) / 2);
    m_bannerView->move(x, row.top());
    m_bannerView->show();
}

void HomeContentPage::updateOverlay() {
    const auto& user = BaseStore::instance().user();
    const bool rows = m_listWidget->shown() == PagedListWidget::Shown::Rows;
    // Covered only while rows are shown, so that the list's other views, such as the no-data one,
    // stay visible.
    const bool cover =
        rows && overlayRule(m_type, user ? std::optional<qint64>(user->vip_level) : std::nullopt);
    if (!cover) {
        delete m_overlay;
        return;
    }
    if (m_overlay) {
        m_overlay->refreshBackdrop();
        return;
    }
    const auto& config = BaseStore::instance().config();
    const QString tips = config && config->config ? config->config->secret_tips : QString();
    m_overlay = new SecretOverlay(tips, this);
    m_overlay->setBackdrop(m_listWidget);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();
}

void HomeContentPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its size has to follow here.
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

void HomeContentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rule is decided at every showing as well as at every change of the list.
    updateOverlay();
}
