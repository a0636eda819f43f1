#pragma once

#include "cards/card_text.h"
#include "model/json.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

/// How a list shows its post cards.
struct PostCardOptions {
    /// Show the club button (for authors with a club).
    bool isSubscript = true;
    /// The review layout of a user's own posts.
    bool isTime = false;
    /// Space left and right of the card, in design units.
    double margin = 0;
};

/// The post card: what it reads from an item, how it is laid out and drawn, what a tap does.
class PostCard {
public:
    enum class ClubButton { None, Join, Joined };
    enum class Hit { None, Card, Avatar, Club, Topic };

    struct Tile {
        QRectF rect;
        QString url;
        bool video = false;
        QString more;
    };

    struct Layout {
        double width = 0;
        double height = 0;
        QRectF avatar;
        QRectF name;
        QRectF verified;
        QRectF vip;
        QRectF time;
        QRectF club;
        ClubButton clubButton = ClubButton::None;
        QRectF title;
        CardText::Lines titleLines;
        QRectF badge;
        QRectF excerpt;
        CardText::Lines excerptLines;
        double excerptIndent = 0;
        QList<Tile> tiles;
        QRectF counters;
        QRectF topic;
        QRectF divider;
        QRectF reviewBar;
        QRectF review;
    };

    /// "content_word", or empty when it equals "title".
    static QString excerpt(const Json& item);
    /// The first three of "medias".
    static Json shownMedia(const Json& item);
    /// "+" and the media beyond three, for the third tile; empty with three or fewer.
    static QString moreMediaText(const Json& item);
    static ClubButton clubButton(const Json& item, bool isSubscript);
    /// The route a tap on the card opens; empty when it opens nothing.
    static QString cardRoute(const Json& item, bool isTime);
    static QString topicRoute(const Json& item);
    /// "/mineotherusercenter/" + "aff" of a user map; empty for aff 0.
    static QString userRoute(const Json& user);

    static Layout layout(const Json& item, double width, const PostCardOptions& options);
    static void paint(QPainter& painter, const QPointF& origin, const Layout& layout,
                      const Json& item, const PostCardOptions& options);
    static Hit hit(const Layout& layout, const QPointF& pos);
};
