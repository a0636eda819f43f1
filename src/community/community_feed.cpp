#include "community/community_feed.h"

#include "cards/utils_cards.h"
#include "cards/utils_views.h"
#include "community/community_feed_header.h"
#include "global/app_global.h"
#include "lists/easy_pull_refresh.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"
#include "store/box_keys.h"
#include "theme/style_theme.h"

#include <QEvent>
#include <QStackedLayout>

namespace {

// Server items never carry this key: it marks the row made on the client for the header.
constexpr const char* kHeaderKey = "__feed_header";
constexpr double kBannerRatio = 0.42857142857142855;

bool isHeaderRow(const Json& item) {
    return item.is_object() && item.contains(kHeaderKey);
}

// The post cards, under a first row that only holds the header's place: the header is a live
// view laid over that row, and taps on it are the header's.
class FeedDelegate : public ContentCardDelegate {
public:
    FeedDelegate(QListView* view, std::function<int()> headerExtent)
        : ContentCardDelegate(Kind::Post, view), m_headerExtent(std::move(headerExtent)) {}

    int cardHeight(const Json& item, int width) const override {
        if (isHeaderRow(item))
            return m_headerExtent();
        return ContentCardDelegate::cardHeight(item, width);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const JsonListModel::Item item = JsonListModel::itemOf(index);
        if (item && isHeaderRow(*item))
            return;
        ContentCardDelegate::paint(painter, option, index);
    }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const JsonListModel::Item item = JsonListModel::itemOf(index);
        if (item && isHeaderRow(*item))
            return false;
        return ContentCardDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<int()> m_headerExtent;
};

// The rows of a reply's data under `key` when they are a list; an empty list otherwise.
Json listAt(const Json& data, const char* key) {
    if (!data.is_object())
        return Json::array();
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : Json::array();
}

} // namespace

CommunityFeed::CommunityFeed(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    m_model = new JsonListModel(this);
    m_model->replace({Json{{kHeaderKey, true}}});
    m_view = new RefreshListView;
    auto* delegate = new FeedDelegate(m_view, [this] { return headerExtent(); });
    if (m_kind == Kind::Subscription)
        delegate->setPostOptions({.isSubscript = false});
    delegate->attach(m_model);

    EasyPullRefresh::Options pull;
    QPointer<CommunityFeed> self(this);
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
    m_errorView->setObjectName(QStringLiteral("feedError"));
    m_emptyView = LoadStatus::noData();
    m_emptyView->setObjectName(QStringLiteral("feedEmpty"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget* view :
         {m_loadingView, m_errorView, m_emptyView, static_cast<QWidget*>(m_container)})
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(m_loadingView);
    connect(m_view, &RefreshListView::contentMoved, this, &CommunityFeed::placeHeader);
}

CommunityFeed::~CommunityFeed() {
    m_subscription.cancel();
}

void CommunityFeed::start() {
    if (m_kind != Kind::Subscription) {
        m_subscription =
            UtilEventbus::instance().on(this, [this](const EventbusClass& event) { heard(event); });
    }
    load({});
}

QList<JsonListModel::Item> CommunityFeed::posts() const {
    QList<JsonListModel::Item> items = m_model->items();
    if (!items.isEmpty() && items.first() && isHeaderRow(*items.first()))
        items.removeFirst();
    return items;
}

CommunityFeed::Shown CommunityFeed::shown() const {
    QWidget* now = m_stack->currentWidget();
    if (now == m_loadingView)
        return Shown::Loading;
    if (now == m_errorView)
        return Shown::Error;
    if (now == m_emptyView)
        return Shown::Empty;
    return Shown::Rows;
}

bool CommunityFeed::ruleTipShown() {
    if (!AppGlobal::settingsBox)
        return true;
    const std::optional<qint64> stored = BoxKeys::readRule.read(*AppGlobal::settingsBox);
    // A value of another kind is a value: only nothing or 0 shows the tip.
    if (!stored)
        return !BoxKeys::readRule.isSet(*AppGlobal::settingsBox);
    return *stored == 0;
}

void CommunityFeed::refresh(std::function<void()> done) {
    m_page = 1;
    ++m_generation;
    if (m_kind != Kind::Subscription) {
        setBannerAutoplay(false);
        m_rebuild.request();
    }
    load([done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void CommunityFeed::loadMore(std::function<void(bool noMore)> done) {
    m_page += 1;
    load(std::move(done));
}

void CommunityFeed::retry() {
    // The placeholder stays until the answer.
    m_netError = false;
    load({});
}

void CommunityFeed::load(std::function<void(bool noMore)> done) {
    const int page = m_page;
    const quint64 generation = m_generation;
    // The feed is the context: a feed that has gone gets no answer.
    request(
        page, this,
        [this, page, generation, done = std::move(done)](std::optional<RawResponseModel> reply) {
            if (generation != m_generation) {
                // Asked before a refresh: the refresh's page 1 replaces it.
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

void CommunityFeed::take(int page, std::optional<RawResponseModel> reply) {
    if (!reply || reply->data.is_null()) {
        m_netError = true;
        m_rebuild.request();
        return;
    }
    // Any status: a reply with data is a page of posts.
    const Json& data = reply->data;
    Json list = listAt(data, "list");
    std::vector<Json> rows(std::make_move_iterator(list.begin()),
                           std::make_move_iterator(list.end()));
    if (page == 1) {
        m_noMore = false;
        rows.insert(rows.begin(), Json{{kHeaderKey, true}});
        m_model->replace(std::move(rows));
        m_banner = listAt(data, "banner");
        ++m_bannerRun;
        if (m_kind == Kind::Type)
            m_topics = listAt(data, "topics");
        m_container->container()->resetFooter();
    } else if (!rows.empty()) {
        m_model->append(std::move(rows));
    } else {
        m_noMore = true;
    }
    m_loading = false;
    setBannerAutoplay(true);
    m_rebuild.request();
}

void CommunityFeed::heard(const EventbusClass& event) {
    const QString name = event.name();
    if (name == QLatin1String("postSubscript")) {
        const Json data = event.data();
        const Json id = data.is_object() ? data.value("id", Json()) : Json();
        if (!id.is_null()) {
            const Json fans = data.value("is_fans", Json());
            for (const JsonListModel::Item& post : posts()) {
                if (!post || !post->is_object() || post->value("id", Json()) != id)
                    continue;
                (*post)["is_fans"] = fans;
                m_model->itemChanged(post.get());
            }
        }
        m_rebuild.request();
    } else if (name == QLatin1String("readrule")) {
        m_rebuild.request();
    }
}

void CommunityFeed::setBannerAutoplay(bool on) {
    if (m_kind == Kind::Subscription || m_bannerAutoplay == on)
        return;
    m_bannerAutoplay = on;
    ++m_bannerRun;
}

void CommunityFeed::build() {
    m_rebuild.cancel();
    QWidget* next = m_container;
    if (m_netError)
        next = m_errorView;
    else if (m_loading)
        next = m_loadingView;
    else if (m_kind == Kind::Type && posts().isEmpty())
        next = m_emptyView;
    if (next != m_container) {
        delete m_header;
        m_stack->setCurrentWidget(next);
        return;
    }
    buildHeader();
    m_stack->setCurrentWidget(m_container);
    placeHeader();
}

void CommunityFeed::buildHeader() {
    BannerSwiper* banner = m_header ? m_header->takeBanner() : nullptr;
    if (banner && (m_banner.empty() || m_bannerShown != m_bannerRun)) {
        delete banner;
        banner = nullptr;
    }
    if (!banner && !m_banner.empty()) {
        const bool autoplay = m_kind == Kind::Subscription || m_bannerAutoplay;
        banner =
            Utils::bannerScaleSwiper(autoplay, m_banner, kBannerRatio, StyleTheme::contentWidth());
    }
    m_bannerShown = m_bannerRun;
    delete m_header;
    CommunityFeedHeader::Parts parts;
    parts.banner = banner;
    if (m_kind == Kind::Type) {
        parts.topics = m_topics;
        parts.ruleTip = ruleTipShown();
    }
    parts.noData = m_kind != Kind::Type && posts().isEmpty();
    m_header = new CommunityFeedHeader(std::move(parts), m_view->viewport());
    m_header->show();
    if (JsonListModel::Item row = m_model->item(0))
        m_model->itemChanged(row.get());
}

int CommunityFeed::headerExtent() const {
    return m_header ? m_header->extent() : 0;
}

void CommunityFeed::placeHeader() {
    if (!m_header)
        return;
    const QRect row = m_view->visualRect(m_model->index(0, 0));
    if (!row.isValid()) {
        m_header->hide();
        return;
    }
    m_header->setGeometry(row.left(), row.top(), m_view->viewport()->width(), headerExtent());
    m_header->show();
}

void CommunityFeed::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHeader();
}
