#pragma once

#include "cards/banner_swiper.h"
#include "home/secret_overlay.h"
#include "lists/lazy_page.h"

#include "model/json.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PagedList;
class PagedListWidget;

/// One category of the home tab: a refreshable paged list of article cards that starts with
/// the banner carousel of its first page. A members-only ("secret") category is covered by the
/// secret overlay for a user without VIP level.
/// It loads its first page the first time it is selected (`activate`).
class HomeContentPage : public LazyPage {
    Q_OBJECT
public:
    HomeContentPage(const Json& mid, const QString& type, QWidget* parent = nullptr);

    const Json& mid() const { return m_mid; }
    const QString& type() const { return m_type; }
    PagedList* list() const { return m_list; }
    PagedListWidget* listWidget() const { return m_listWidget; }
    /// The banner items of the last first page.
    const Json& banner() const { return m_banner; }
    /// Whether the carousel pages by itself (not while a pull-to-refresh runs).
    bool bannerAutoplay() const { return m_bannerAutoplay; }
    /// The carousel laid over the list's first row; null when there is none.
    BannerSwiper* bannerView() const { return m_bannerView; }
    /// The overlay over the list; null while it is not shown.
    SecretOverlay* overlay() const { return m_overlay; }

    /// Whether a user of `vipLevel` (none: no user loaded) sees a list of `type` covered.
    static bool overlayRule(const QString& type, std::optional<qint64> vipLevel);

protected:
    void onActivate() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void placeBanner();
    void updateOverlay();
    int bannerExtent() const;

    Json m_mid;
    QString m_type;
    Json m_banner = Json::array();
    // Which first page the carousel shows; a new first page makes a new carousel.
    quint64 m_bannerRun = 0;
    quint64 m_bannerShown = 0;
    // Off while a pull-to-refresh runs.
    bool m_bannerAutoplay = true;

    PagedList* m_list = nullptr;
    PagedListWidget* m_listWidget = nullptr;
    QPointer<BannerSwiper> m_bannerView;
    QPointer<SecretOverlay> m_overlay;
};
