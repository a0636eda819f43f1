#include "welfare/welfare_rec_apps.h"

#include "api/home_api.h"
#include "cards/utils_views.h"
#include "lists/easy_pull_refresh.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "welfare/welfare_app_delegate.h"

#include <QStackedLayout>

using DesktopExtension::wi;

namespace {

constexpr double kBannerRatio = 0.42857142857142855;
constexpr double kGridSpace = 15;

Json listAt(const Json& data, const char* key) {
    if (!data.is_object())
        return Json::array();
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : Json::array();
}

} // namespace

WelfareRecApps::WelfareRecApps(qint64 id, bool isRecommend, const Json& banner, QWidget* parent)
    : QWidget(parent), m_id(id), m_isRecommend(isRecommend),
      m_banner(banner.is_array() ? banner : Json::array()) {
    m_model = new JsonListModel(this);
    m_view = new RefreshListView;
    auto* delegate =
        new WelfareAppDelegate(m_view, m_isRecommend, [this] { return headerExtent(); });
    delegate->attach(m_model);

    EasyPullRefresh::Options pull;
    QPointer<WelfareRecApps> self(this);
    pull.onRefresh = [self](std::function<void(bool ok)> done) {
        if (!self)
            return done(true);
        self->refresh([done = std::move(done)] { done(true); });
    };
    pull.onLoad = [self](std::function<void(PullRefreshBase::LoadResult)> done) {
        if (!self)
            return done(PullRefreshBase::LoadResult::More);
        self->loadMore([done = std::move(done)](bool noMore) {
            done(noMore ? PullRefreshBase::LoadResult::End : PullRefreshBase::LoadResult::More);
        });
    };
    m_container = new EasyPullRefresh(m_view, std::move(pull));

    m_loadingView = LoadStatus::showLoading(true);
    m_errorView = LoadStatus::netErrorWork([this] { retry(); });
    m_errorView->setObjectName(QStringLiteral("welfareError"));
    m_emptyView = LoadStatus::noData();
    m_emptyView->setObjectName(QStringLiteral("welfareEmpty"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget* view :
         {m_loadingView, m_errorView, m_emptyView, static_cast<QWidget*>(m_container)})
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(m_loadingView);
    connect(m_view, &RefreshListView::contentMoved, this, &WelfareRecApps::placeBanner);
    load({});
}

QList<JsonListModel::Item> WelfareRecApps::apps() const {
    QList<JsonListModel::Item> items = m_model->items();
    if (!items.isEmpty() && items.first() && WelfareAppDelegate::isHeaderRow(*items.first()))
        items.removeFirst();
    return items;
}

WelfareRecApps::Shown WelfareRecApps::shown() const {
    QWidget* now = m_stack->currentWidget();
    if (now == m_loadingView)
        return Shown::Loading;
    if (now == m_errorView)
        return Shown::Error;
    if (now == m_emptyView)
        return Shown::Empty;
    return Shown::Rows;
}

void WelfareRecApps::refresh(std::function<void()> done) {
    // The cursor stays: page 1 goes out with the cursor of the last reply.
    m_page = 1;
    ++m_generation;
    m_bannerAutoplay = false;
    m_rebuild.request();
    load([done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void WelfareRecApps::loadMore(std::function<void(bool noMore)> done) {
    m_page += 1;
    load(std::move(done));
}

void WelfareRecApps::retry() {
    // The placeholder stays until the answer.
    m_netError = false;
    load({});
}

void WelfareRecApps::load(std::function<void(bool noMore)> done) {
    const int page = m_page;
    const quint64 generation = m_generation;
    // The page is the context: a category page that has gone gets no answer.
    reqApps(
        Json(m_id), page, m_cursor, this,
        [this, page, generation, done = std::move(done)](std::optional<RawResponseModel> reply) {
            if (generation != m_generation) {
                if (done)
                    done(false);
                return;
            }
            const bool failed = !reply || reply->data.is_null();
            take(page, std::move(reply));
            if (done)
                done(failed ? false : m_noMore);
        });
}

void WelfareRecApps::take(int page, std::optional<RawResponseModel> reply) {
    if (!reply || reply->data.is_null()) {
        m_netError = true;
        m_rebuild.request();
        return;
    }
    const Json& data = reply->data;
    // A cursor that is not text: a number goes on as its digits, anything else keeps the last.
    if (data.is_object() && data.contains("last_ix")) {
        const Json& next = data["last_ix"];
        if (next.is_string())
            m_cursor = QString::fromStdString(next.get<std::string>());
        else if (next.is_number_integer())
            m_cursor = QString::number(next.get<qint64>());
    }
    Json list = listAt(data, "list");
    std::vector<Json> rows(std::make_move_iterator(list.begin()),
                           std::make_move_iterator(list.end()));
    if (page == 1) {
        m_noMore = false;
        rows.insert(rows.begin(), WelfareAppDelegate::headerRow());
        m_model->replace(std::move(rows));
        m_container->container()->resetFooter();
    } else if (!rows.empty()) {
        m_model->append(std::move(rows));
    } else {
        m_noMore = true;
    }
    m_bannerAutoplay = true;
    m_loading = false;
    m_rebuild.request();
}

int WelfareRecApps::headerExtent() const {
    int extent = m_bannerView ? m_bannerView->height() : 0;
    if (!m_isRecommend)
        extent += wi(kGridSpace);
    return extent;
}

void WelfareRecApps::build() {
    m_rebuild.cancel();
    QWidget* next = m_container;
    if (m_netError)
        next = m_errorView;
    else if (m_loading)
        next = m_loadingView;
    else if (apps().isEmpty())
        next = m_emptyView;
    m_stack->setCurrentWidget(next);
    if (next != m_container) {
        delete m_bannerView;
        return;
    }
    const bool wanted = !m_banner.empty();
    if (m_bannerView && (!wanted || m_bannerShown != m_bannerAutoplay))
        delete m_bannerView;
    if (wanted && !m_bannerView) {
        m_bannerView = Utils::bannerScaleSwiper(m_bannerAutoplay, m_banner, kBannerRatio,
                                                StyleTheme::contentWidth());
        m_bannerView->setObjectName(QStringLiteral("welfareBanner"));
        m_bannerView->setParent(m_view->viewport());
        m_bannerShown = m_bannerAutoplay;
        m_bannerView->show();
    }
    if (JsonListModel::Item row = m_model->item(0))
        m_model->itemChanged(row.get());
    placeBanner();
}

void WelfareRecApps::placeBanner() {
    if (!m_bannerView)
        return;
    const QRect row = m_view->visualRect(m_model->index(0, 0));
    if (!row.isValid()) {
        m_bannerView->hide();
        return;
    }
    const int x =
        row.left() + std::max(0, (m_view->viewport()->width() - m_bannerView->width()) / 2);
    m_bannerView->move(x, row.top());
    m_bannerView->show();
}
