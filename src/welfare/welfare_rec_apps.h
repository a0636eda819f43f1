#pragma once

#include "cards/banner_swiper.h"
#include "lists/json_list_model.h"
#include "lists/paged_list_widget.h"
#include "model/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class EasyPullRefresh;
class ListController;
class PagedList;
class RefreshListView;

/// The apps of one welfare category: a refreshable paged list under the tab's banner, as rows
/// with a description for the recommended category and as a grid of tiles for the others. Each
/// request sends the cursor of the previous reply, a refresh back to page 1 included. A failed
/// page, a later one too, puts the error view in place of the whole list.
class WelfareRecApps : public QWidget {
    Q_OBJECT
public:
    using Shown = PagedListWidget::Shown;

    WelfareRecApps(qint64 id, bool isRecommend, const Json& banner, QWidget* parent = nullptr);

    qint64 id() const { return m_id; }
    bool isRecommend() const { return m_isRecommend; }
    PagedList* list() const;
    ListController* controller() const { return m_controller; }
    PagedListWidget* listWidget() const { return m_listWidget; }
    /// The cursor the next request sends.
    QString cursor() const;
    bool isLoading() const;
    bool hasNetError() const;
    bool bannerAutoplay() const { return m_bannerAutoplay; }
    /// The apps, in list order.
    QList<JsonListModel::Item> apps() const;
    Shown shown() const { return m_listWidget->shown(); }
    RefreshListView* listView() const { return m_listWidget->listView(); }
    EasyPullRefresh* container() const { return m_listWidget->container(); }
    /// The header over the apps: the carousel, and the space above the tiles.
    QWidget* header() const { return m_header; }
    BannerSwiper* bannerView() const { return m_bannerView; }

    /// The text a cursor goes out as: a number as its digits, anything but a text as none.
    static QString cursorText(const Json& cursor);

private:
    void rebuild();

    qint64 m_id;
    bool m_isRecommend;
    Json m_banner;
    bool m_bannerAutoplay = true;
    // Which autoplay the carousel was made with.
    std::optional<bool> m_bannerShown;

    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
    QWidget* m_header = nullptr;
    QPointer<BannerSwiper> m_bannerView;
};
