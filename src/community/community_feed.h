#pragma once

#include "api/api_call.h"
#include "community/community_feed_header.h"
#include "lists/json_list_model.h"
#include "lists/paged_list_widget.h"
#include "model/json.h"
#include "store/util_eventbus.h"

#include <QPointer>
#include <QWidget>

class EasyPullRefresh;
class ListController;
class PagedList;
class RefreshListView;

/// What the three community feeds share: one paged list of post cards under a header (banner,
/// topic strip, rule tip) that scrolls with the cards. The feed loads page 1 when it is made; a
/// failed page, a later one too, puts the error view in place of the whole feed. The category,
/// topic and follow feeds hear "postSubscript" and "readrule".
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
    using Shown = PagedListWidget::Shown;

    ~CommunityFeed() override;

    Kind kind() const { return m_kind; }
    PagedList* list() const;
    ListController* controller() const { return m_controller; }
    PagedListWidget* listWidget() const { return m_listWidget; }
    bool isLoading() const;
    bool hasNetError() const;
    bool bannerAutoplay() const { return m_bannerAutoplay; }
    const Json& banner() const { return m_banner; }
    const Json& topics() const { return m_topics; }
    /// The posts, in list order.
    QList<JsonListModel::Item> posts() const;
    Shown shown() const { return m_listWidget->shown(); }
    /// The header over the cards.
    CommunityFeedHeader* header() const { return m_header; }
    RefreshListView* listView() const { return m_listWidget->listView(); }
    EasyPullRefresh* container() const { return m_listWidget->container(); }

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

private:
    void heard(const EventbusClass& event);
    void setBannerAutoplay(bool on);
    void rebuild();

    Kind m_kind;
    Json m_banner = Json::array();
    Json m_topics = Json::array();
    // What the page-1 reply on its way brought beside the posts; the feed's once it is applied.
    Json m_nextBanner = Json::array();
    Json m_nextTopics = Json::array();
    bool m_bannerAutoplay = true;
    // Which banner list and autoplay the carousel shows; it is made anew when they change.
    quint64 m_bannerRun = 0;
    quint64 m_bannerShown = 0;
    EventbusSubscription m_subscription;

    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
    QPointer<CommunityFeedHeader> m_header;
};
