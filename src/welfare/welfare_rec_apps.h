#pragma once

#include "api/api_call.h"
#include "cards/banner_swiper.h"
#include "lists/json_list_model.h"
#include "model/json.h"
#include "page/rebuild_queue.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class EasyPullRefresh;
class QStackedLayout;
class RefreshListView;

/// The apps of one welfare category: a refreshable paged list under the tab's banner, as rows
/// with a description for the recommended category and as a grid of tiles for the others. Each
/// request sends the cursor of the previous reply, a refresh back to page 1 included.
class WelfareRecApps : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Loading, Error, Empty, Rows };

    WelfareRecApps(qint64 id, bool isRecommend, const Json& banner, QWidget* parent = nullptr);

    qint64 id() const { return m_id; }
    bool isRecommend() const { return m_isRecommend; }
    int page() const { return m_page; }
    /// The cursor the next request sends.
    const QString& cursor() const { return m_cursor; }
    bool isLoading() const { return m_loading; }
    bool hasNetError() const { return m_netError; }
    bool isNoMore() const { return m_noMore; }
    bool bannerAutoplay() const { return m_bannerAutoplay; }
    /// The apps, in list order.
    QList<JsonListModel::Item> apps() const;
    Shown shown() const;
    RefreshListView* listView() const { return m_view; }
    EasyPullRefresh* container() const { return m_container; }
    BannerSwiper* bannerView() const { return m_bannerView; }

    /// Pull down: page 1 again, with the cursor as it is.
    void refresh(std::function<void()> done = {});
    /// Pull up at the end: the next page; `done` gets whether the list has ended.
    void loadMore(std::function<void(bool noMore)> done = {});
    /// The tap on the error placeholder: the current page again.
    void retry();

private:
    void load(std::function<void(bool noMore)> done);
    void take(int page, std::optional<RawResponseModel> reply);
    void build();
    void placeBanner();
    int headerExtent() const;

    qint64 m_id;
    bool m_isRecommend;
    Json m_banner;
    bool m_loading = true;
    bool m_netError = false;
    bool m_noMore = false;
    int m_page = 1;
    QString m_cursor;
    bool m_bannerAutoplay = true;
    quint64 m_generation = 0;
    // Which autoplay the carousel was made with.
    std::optional<bool> m_bannerShown;

    JsonListModel* m_model = nullptr;
    RefreshListView* m_view = nullptr;
    EasyPullRefresh* m_container = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_emptyView = nullptr;
    QPointer<BannerSwiper> m_bannerView;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
