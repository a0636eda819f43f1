#pragma once

#include "api/api_call.h"
#include "community/community_feed_header.h"
#include "lists/json_list_model.h"
#include "model/json.h"
#include "page/rebuild_queue.h"
#include "store/util_eventbus.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BannerSwiper;
class EasyPullRefresh;
class QStackedLayout;
class RefreshListView;

/// What the three community feeds share: one paged list of post cards under a header (banner,
/// topic strip, rule tip) that scrolls with the cards. The feed loads page 1 when it is made;
/// the category, topic and follow feeds hear "postSubscript" and "readrule".
class CommunityFeed : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        /// A category or topic feed: banner, topic strip and rule tip; an empty feed shows the
        /// empty placeholder alone.
        Type,
        /// The follow feed: the banner alone; an empty feed stays refreshable.
        Follow,
        /// The subscription feed: as the follow feed, its banner always playing, no club
        /// button, no events.
        Subscription,
    };
    enum class Shown { Loading, Error, Empty, Rows };

    ~CommunityFeed() override;

    Kind kind() const { return m_kind; }
    int page() const { return m_page; }
    bool isLoading() const { return m_loading; }
    /// Whether a rebuild of the view is queued: what is shown may still change.
    bool rebuildPending() const { return m_rebuild.pending(); }
    bool hasNetError() const { return m_netError; }
    bool isNoMore() const { return m_noMore; }
    bool bannerAutoplay() const { return m_bannerAutoplay; }
    const Json& banner() const { return m_banner; }
    const Json& topics() const { return m_topics; }
    /// The posts, in list order (the header's row left out).
    QList<JsonListModel::Item> posts() const;
    Shown shown() const;
    /// The header over the cards; null while the cards are not shown.
    CommunityFeedHeader* header() const { return m_header; }
    RefreshListView* listView() const { return m_view; }
    EasyPullRefresh* container() const { return m_container; }

    /// Pull down: page 1 again; the posts shown stay until the reply replaces them.
    void refresh(std::function<void()> done = {});
    /// Pull up at the end: the next page; `done` gets whether the list has ended.
    void loadMore(std::function<void(bool noMore)> done = {});
    /// The tap on the error placeholder: the page that failed, again.
    void retry();

    /// Whether the rule tip shows: while the settings box holds no "readrule" or 0 there (also
    /// when the box is not open).
    static bool ruleTipShown();

protected:
    CommunityFeed(Kind kind, QWidget* parent = nullptr);
    /// Sends the feed's request for `page`.
    virtual void request(int page, QObject* context, RawDone done) = 0;
    /// Loads page 1 and, for the feeds that hear events, subscribes; called once by the feed's
    /// own constructor.
    void start();

    void resizeEvent(QResizeEvent* event) override;

private:
    void load(std::function<void(bool noMore)> done);
    void take(int page, std::optional<RawResponseModel> reply);
    void heard(const EventbusClass& event);
    void setBannerAutoplay(bool on);
    void build();
    void buildHeader();
    void placeHeader();
    int headerExtent() const;

    Kind m_kind;
    bool m_loading = true;
    bool m_netError = false;
    bool m_noMore = false;
    int m_page = 1;
    Json m_banner = Json::array();
    Json m_topics = Json::array();
    bool m_bannerAutoplay = true;
    // Which banner list and autoplay the carousel shows; it is made anew when they change.
    quint64 m_bannerRun = 0;
    quint64 m_bannerShown = 0;
    // A refresh makes the answers of earlier requests stale.
    quint64 m_generation = 0;
    EventbusSubscription m_subscription;

    JsonListModel* m_model = nullptr;
    JsonListModel::Item m_headerRow;
    RefreshListView* m_view = nullptr;
    EasyPullRefresh* m_container = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_emptyView = nullptr;
    QPointer<CommunityFeedHeader> m_header;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
