/*
 * Runs one feed of posts under a header with a carousel and, for the Type kind, topics and a rule
 * tip. The header's data comes with page 1 of the posts: it is parked when the reply arrives and
 * taken over when the list reports that page as applied, so header and rows change together.
 * m_bannerRun rises whenever a fresh carousel is due, and rebuild() makes one when it differs from
 * m_bannerShown. The constructor only connects the parts; start() begins the loading.
 */
#include "community/community_feed.h"

#include "cards/content_card_delegate.h"
#include "cards/utils_cards.h"
#include "cards/utils_views.h"
#include "global/app_global.h"
#include "lists/easy_pull_refresh.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "store/box_keys.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

namespace {

// This is 3/7 written out as a double.
constexpr double kBannerRatio = 0.42857142857142855;

// The rows of a reply's data under `key` when they are a list; an empty list otherwise.
Json listAt(const Json& data, const char* key) {
    if (!data.is_object())
        return Json::array();
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : Json::array();
}

ListConfig feedConfig() {
    ListConfig config;
    // The feeds send no "limit"; any status with data is a page of posts.
    config.limit = std::nullopt;
    config.accept = ListConfig::Accept::AnyWithData;
    config.failure = ListConfig::Failure::ShowError;
    // The error view stays until its retry has been answered.
    config.retryKeepsError = true;
    return config;
}

} // namespace

CommunityFeed::CommunityFeed(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    m_controller = new ListController(
        feedConfig(),
        [this](const Json& params, QObject* context, RawDone done) {
            // A request without a page number counts as page 1.
            const int page = int(params.value("page", qint64(1)));
            // The list is the context: a feed that has gone gets no answer.
            request(page, context,
                    [this, page, done = std::move(done)](std::optional<RawResponseModel> reply) {
                        // Parked before done() passes the reply on, because the applied handler
                        // below takes the values from there. Later pages leave the header's data
                        // alone.
                        if (page == 1 && reply && !reply->data.is_null()) {
                            m_nextBanner = listAt(reply->data, "banner");
                            m_nextTopics = listAt(reply->data, "topics");
                        }
                        done(std::move(reply));
                    });
        },
        this);
    PagedList* paged = m_controller->list();
    // Taking the parked values leaves empty arrays behind, so no banner is used twice. The raised
    // run number makes the next rebuild() create a new carousel even if the pictures are the same.
    connect(paged, &PagedList::applied, this, [this](int page) {
        if (page == 1) {
            m_banner = std::exchange(m_nextBanner, Json::array());
            if (m_kind == Kind::Type)
                m_topics = std::exchange(m_nextTopics, Json::array());
            ++m_bannerRun;
        }
        setBannerAutoplay(true);
    });

    PostCardOptions cards;
    if (m_kind == Kind::Subscription)
        cards.isSubscript = false;
    PagedListWidget::Options options;
    // The follow and subscription feeds keep their banner over an empty list, still refreshable.
    options.emptyRefreshable = m_kind != Kind::Type;
    m_listWidget = new PagedListWidget(
        paged,
        [cards](RefreshListView* view) {
            ContentCardDelegate* delegate = Utils::postModuleUI(view, cards);
            return delegate;
        },
        options);
    m_header = new CommunityFeedHeader;
    m_listWidget->setHeader(m_header);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listWidget);

    connect(paged, &PagedList::changed, this, &CommunityFeed::rebuild);
    // The carousel stands still while a pull-to-refresh runs; the page that ends it starts it.
    connect(container()->container(), &PullRefreshBase::headerStateChanged, this,
            [this](PullState state) {
                // Autoplay has to be switched off before rebuild(), which then replaces the moving
                // carousel by one that stands still.
                if (state == PullState::Running && m_kind != Kind::Subscription) {
                    setBannerAutoplay(false);
                    rebuild();
                }
            });
}

CommunityFeed::~CommunityFeed() {
    m_subscription.cancel();
}

// Listening starts before the first load, so a change announced while that load runs is heard. The
// subscription feed does not listen at all.
void CommunityFeed::start() {
    if (m_kind != Kind::Subscription) {
        m_subscription =
            UtilEventbus::instance().on(this, [this](const EventbusClass& event) { heard(event); });
    }
    list()->load();
}

PagedList* CommunityFeed::list() const {
    return m_controller->list();
}

bool CommunityFeed::isLoading() const {
    return list()->isLoading();
}

bool CommunityFeed::hasNetError() const {
    return list()->hasNetError();
}

QList<JsonListModel::Item> CommunityFeed::posts() const {
    return list()->model()->items();
}

// Without a settings box the tip shows. With one, a missing value or 0 shows it, while 1, or a
// value that cannot be read as a number, hides it.
bool CommunityFeed::ruleTipShown() {
    if (!AppGlobal::settingsBox)
        return true;
    const std::optional<qint64> stored = BoxKeys::readRule.read(*AppGlobal::settingsBox);
    // A value of another kind is a value: only nothing or 0 shows the tip.
    if (!stored)
        return !BoxKeys::readRule.isSet(*AppGlobal::settingsBox);
    return *stored == 0;
}

// Copies a changed follow state into every loaded post with the same id, so the list is right
// without a reload. The posts are edited in place through their pointers, and itemChanged()
// reports each one to the model. An event without an id alters no post.
void CommunityFeed::heard(const EventbusClass& event) {
    const QString name = event.name();
    if (name == QLatin1String("postSubscript")) {
        const Json data = event.data();
        const Json id = data.is_object() ? data.value("id", Json()) : Json();
        if (!id.is_null()) {
            const Json fans = data.value("is_fans", Json());
            JsonListModel* model = list()->model();
            for (const JsonListModel::Item& post : model->items()) {
                if (!post || !post->is_object() || post->value("id", Json()) != id)
                    continue;
                (*post)["is_fans"] = fans;
                model->itemChanged(post.get());
            }
        }
        rebuild();
    } else if (name == QLatin1String("readrule")) {
        rebuild();
    }
}

void CommunityFeed::setBannerAutoplay(bool on) {
    // An unchanged setting must not raise the run number, or each loaded page would restart the
    // carousel.
    if (m_kind == Kind::Subscription || m_bannerAutoplay == on)
        return;
    m_bannerAutoplay = on;
    ++m_bannerRun;
}

void CommunityFeed::rebuild() {
    if (!m_header)
        return;
    BannerSwiper* banner = m_header->banner();
    // The carousel on show is reused only while there are banners and the numbers agree. After a
    // "readrule" event both may be 5, so it goes back into the header untouched; after a refresh
    // the run is 6 and a new one is made.
    if (banner && (m_banner.empty() || m_bannerShown != m_bannerRun))
        banner = nullptr;
    if (!banner && !m_banner.empty()) {
        // The subscription feed plays in any case, since setBannerAutoplay() ignores that kind.
        const bool autoplay = m_kind == Kind::Subscription || m_bannerAutoplay;
        banner =
            Utils::bannerScaleSwiper(autoplay, m_banner, kBannerRatio, StyleTheme::contentWidth());
    }
    m_bannerShown = m_bannerRun;
    CommunityFeedHeader::Parts parts;
    parts.banner = banner;
    if (m_kind == Kind::Type) {
        parts.topics = m_topics;
        parts.ruleTip = ruleTipShown();
    }
    m_header->setParts(std::move(parts));
}
