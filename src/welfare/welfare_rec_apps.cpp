/*
 * Shows the apps of one category as a paged list, with a banner carousel in the list's header when
 * there is one to show. A ListController fetches pages through reqApps into its PagedList, whose
 * signals lead to rebuild(). There m_bannerAutoplay says how the carousel should run and
 * m_bannerShown how the present one was made; a difference replaces it. The signals are connected
 * before load(), so that the first page is not missed.
 */
#include "welfare/welfare_rec_apps.h"

#include "api/home_api.h"
#include "cards/utils_views.h"
#include "lists/easy_pull_refresh.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "welfare/welfare_app_delegate.h"

#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

constexpr double kBannerRatio = 0.42857142857142855;
constexpr double kGridSpace = 15;

ListConfig appsConfig() {
    ListConfig config;
    config.limit = 15;
    config.accept = ListConfig::Accept::AnyWithData;
    // The request function of the constructor reads the cursor under this same key; change both
    // together.
    config.cursorKey = "last_ix";
    config.failure = ListConfig::Failure::ShowError;
    // The error view stays until its retry has been answered.
    config.retryKeepsError = true;
    return config;
}

} // namespace

// A banner that is not an array becomes an empty one, which rebuild() takes as no carousel.
WelfareRecApps::WelfareRecApps(qint64 id, bool isRecommend, const Json& banner, QWidget* parent)
    : QWidget(parent), m_id(id), m_isRecommend(isRecommend),
      m_banner(banner.is_array() ? banner : Json::array()) {
    m_controller = new ListController(
        appsConfig(),
        [this](const Json& params, QObject* context, RawDone done) {
            // The list is the context: a category page that has gone gets no answer.
            reqApps(Json(m_id), params.value("page", qint64(1)),
                    cursorText(params.value("last_ix", Json(""))), context, std::move(done));
        },
        this);
    PagedList* paged = m_controller->list();
    const bool rows = m_isRecommend;
    m_listWidget = new PagedListWidget(paged,
                                       [rows](RefreshListView* view) {
                                           auto* delegate = new WelfareAppDelegate(view, rows);
                                           return delegate;
                                       },
                                       {});
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("welfareHeader"));
    auto* column = new QVBoxLayout(m_header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Rows bring their own space at the top, but tiles start at their upper edge, so the header
    // supplies it. The carousel is later inserted at position 0, above this space.
    if (!m_isRecommend)
        column->addSpacing(wi(kGridSpace));
    m_listWidget->setHeader(m_header);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listWidget);

    // This only sets the flag; the carousel itself changes at the next rebuild().
    connect(paged, &PagedList::applied, this, [this] { m_bannerAutoplay = true; });
    connect(paged, &PagedList::changed, this, &WelfareRecApps::rebuild);
    // The carousel stands still while a pull-to-refresh runs; the page that ends it starts it.
    connect(container()->container(), &PullRefreshBase::headerStateChanged, this,
            [this](PullState state) {
                if (state != PullState::Running)
                    return;
                m_bannerAutoplay = false;
                rebuild();
            });
    paged->load();
}

PagedList* WelfareRecApps::list() const {
    return m_controller->list();
}

QString WelfareRecApps::cursor() const {
    return cursorText(m_controller->cursor());
}

// The cursor may be text or a whole number: "42" and 42 both give "42". Anything else, null
// included, gives an empty string, the same as for the first page.
QString WelfareRecApps::cursorText(const Json& cursor) {
    if (cursor.is_string())
        return QString::fromStdString(cursor.get<std::string>());
    if (cursor.is_number_integer())
        return QString::number(cursor.get<qint64>());
    return {};
}

bool WelfareRecApps::isLoading() const {
    return list()->isLoading();
}

bool WelfareRecApps::hasNetError() const {
    return list()->hasNetError();
}

QList<JsonListModel::Item> WelfareRecApps::apps() const {
    return list()->model()->items();
}

void WelfareRecApps::rebuild() {
    // An empty category shows its placeholder alone, without the carousel.
    const bool wanted = !m_banner.empty() && list()->model()->size() > 0;
    // Autoplay is handed over only when the carousel is made, so a new value needs a new carousel.
    // A refresh sets the flag to false and swaps in a still one; once a page is applied, the flag
    // is true again and a moving one replaces it.
    if (m_bannerView && (!wanted || m_bannerShown != m_bannerAutoplay)) {
        m_header->layout()->removeWidget(m_bannerView);
        m_bannerView->hide();
        m_bannerView->deleteLater();
        // Cleared at once, though the widget is deleted later, so that the next step can make its
        // successor in the same call.
        m_bannerView = nullptr;
    }
    if (wanted && !m_bannerView) {
        m_bannerView = Utils::bannerScaleSwiper(m_bannerAutoplay, m_banner, kBannerRatio,
                                                StyleTheme::contentWidth());
        m_bannerView->setObjectName(QStringLiteral("welfareBanner"));
        static_cast<QVBoxLayout*>(m_header->layout())
            ->insertWidget(0, m_bannerView, 0, Qt::AlignHCenter);
        m_bannerView->show();
        // Remembering the value lets later rebuilds with the same flag leave the carousel alone,
        // instead of restarting it with each page.
        m_bannerShown = m_bannerAutoplay;
    }
}
