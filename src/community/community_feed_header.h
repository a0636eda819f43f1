#pragma once

#include "cards/banner_swiper.h"
#include "model/json.h"

#include <QPointer>
#include <QWidget>

/// The part of a community feed above its post cards, made anew at every rebuild of the feed:
/// the banner carousel, the strip of topics, the rule tip that leads to the posting rules, and,
/// for a feed that stays refreshable without posts, the empty placeholder under them. Each part
/// shows only when it has something to show.
class CommunityFeedHeader : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        /// The carousel to show (the header takes it over); null for none.
        BannerSwiper* banner = nullptr;
        Json topics = Json::array();
        bool ruleTip = false;
        bool noData = false;
    };

    explicit CommunityFeedHeader(Parts parts, QWidget* parent = nullptr);

    /// Gives the carousel back (for the next header), or null when there is none.
    BannerSwiper* takeBanner();
    BannerSwiper* banner() const { return m_banner; }
    /// The height the header takes at its width; 0 when it shows nothing.
    int extent() const;

    /// The route a tap on `topic` opens.
    static QString topicRoute(const Json& topic);

private:
    QWidget* topicStrip(const Json& topics);
    QWidget* topicItem(const Json& topic);
    QWidget* ruleTip();

    QPointer<BannerSwiper> m_banner;
};
