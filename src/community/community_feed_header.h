#pragma once

#include "cards/banner_swiper.h"
#include "model/json.h"

#include <QPointer>
#include <QWidget>

/// The part of a community feed above its post cards, scrolling with them: the banner carousel,
/// the strip of topics and the rule tip that leads to the posting rules, set anew at every
/// rebuild of the feed. Each part shows only when it has something to show.
class CommunityFeedHeader : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        /// The carousel to show (the header takes it over); null for none.
        BannerSwiper* banner = nullptr;
        Json topics = Json::array();
        bool ruleTip = false;
    };

    explicit CommunityFeedHeader(QWidget* parent = nullptr);

    /// Shows `parts` in place of what it showed; the carousel shown stays when `parts` holds it
    /// again, and goes otherwise, and the strip of topics stays, scrolled where it was, while the
    /// topics are the same.
    void setParts(Parts parts);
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
    QPointer<QWidget> m_topicStrip;
    Json m_topicsShown = Json::array();
};
