#pragma once

#include "cards/card_text.h"
#include "model/json.h"
#include "theme/text_style.h"

#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

/// How a list shows its article cards.
struct NewsCardOptions {
    /// 1: the picture on the left of the text; any other value: the picture above it.
    int style = 1;
    /// The title's style; the bold black 15 style when not given.
    const TextStyle* titleStyle = nullptr;
    /// The gap under the card, in design units.
    double bottom = 20;
    /// Space left and right of the card, in design units.
    double margin = 0;
    /// The card's content width in pixels; 0 takes the width the card is given.
    double width = 0;
};

/// The article card: what it reads from an item, how it is laid out and drawn, what a tap opens.
class NewsCard {
public:
    struct Fields {
        QString cover;
        QString hot = QStringLiteral("0");
        QString link;
    };

    struct Layout {
        bool row = true;
        bool hot = false;
        double width = 0;
        double height = 0;
        QRectF picture;
        QRectF hotMark;
        QRectF title;
        CardText::Lines titleLines;
        QRectF meta;
        QString metaText;
    };

    /// The "name" of every "category" entry, joined with "・".
    static QString categoryText(const Json& item);
    /// The cover, hot value and link of "fields"; a later entry of a name overrides an earlier.
    static Fields fields(const Json& item);
    /// Author, date, categories (when any) and views, joined with "・".
    static QString metaLine(const Json& item);
    /// A link or `style` 1 gives the row layout.
    static bool usesRowLayout(const Json& item, int style);
    /// The route a tap opens (empty when it opens a link or nothing).
    static QString routeOf(const Json& item);

    /// The card in `width` pixels (the whole width it is given, margins included).
    static Layout layout(const Json& item, double width, const NewsCardOptions& options);
    static void paint(QPainter& painter, const QPointF& origin, const Layout& layout,
                      const Json& item, const NewsCardOptions& options);
    /// What a tap on the card does: the link in the browser, else the page of its type.
    static void open(QWidget* context, const Json& item);
};
