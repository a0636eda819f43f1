/*
 * Reads an article item, places its parts, draws them and opens its target. The layout step does
 * the measuring and line breaking, and painting reuses the result, so both need the same item and
 * options. A non-empty "redirect" value steers two things at once: it forces the row layout and
 * makes a tap open that link instead of a page.
 */
#include "cards/news_card.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

using DesktopExtension::w;

namespace {

const TextStyle& titleStyleOf(const NewsCardOptions& options) {
    return options.titleStyle ? *options.titleStyle : StyleTheme::font_black_31_15_bold.get();
}

// A date that cannot be read becomes an empty string rather than a placeholder.
QString dateText(const QString& created) {
    const std::optional<QDateTime> time = Utils::readDateTime(created);
    return time ? time->toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

} // namespace

QString NewsCard::categoryText(const Json& item) {
    QStringList names;
    const Json& list = CardFields::at(item, "category");
    if (list.is_array())
        for (const Json& entry : list)
            names << CardFields::text(entry, "name");
    return names.join(QStringLiteral("・"));
}

// If "fields" is not an array the defaults stand: no cover, no link and a hot value of "0".
// Entries with other names are skipped.
NewsCard::Fields NewsCard::fields(const Json& item) {
    Fields out;
    const Json& list = CardFields::at(item, "fields");
    if (!list.is_array())
        return out;
    for (const Json& entry : list) {
        const QString name = CardFields::text(entry, "name");
        const QString value = CardFields::asText(CardFields::at(entry, "str_value"));
        if (name == QLatin1String("banner"))
            out.cover = value;
        else if (name == QLatin1String("hotSearch"))
            out.hot = value;
        else if (name == QLatin1String("redirect"))
            out.link = value;
    }
    return out;
}

// Only the categories drop their separator when empty. An unreadable date keeps its own, so the
// author is then followed by two separators in a row.
QString NewsCard::metaLine(const Json& item) {
    const QString sep = QStringLiteral("・");
    QString line = CardFields::text(CardFields::at(item, "author"), "screenName") + sep +
                   dateText(CardFields::text(item, "created"));
    const QString categories = categoryText(item);
    if (!categories.isEmpty())
        line += sep + categories;
    line += sep + Utils::renderFixedNumber(CardFields::integer(item, "view")) +
            Utils::txt(QStringLiteral("ll"));
    return line;
}

bool NewsCard::usesRowLayout(const Json& item, int style) {
    return !fields(item).link.isEmpty() || style == 1;
}

// Stays empty for a linked article, which open() sends to the browser, and for a type not listed
// here, where a tap does nothing.
QString NewsCard::routeOf(const Json& item) {
    if (!fields(item).link.isEmpty())
        return {};
    const QString type = CardFields::text(item, "type");
    const QString cid = CardFields::asText(CardFields::at(item, "cid"));
    if (type == QLatin1String("post"))
        return QStringLiteral("/homecontentdetailpage/") + cid;
    if (type == QLatin1String("skits"))
        return QStringLiteral("/homeseriespage/") + cid;
    if (type == QLatin1String("big_went"))
        return QStringLiteral("/homeplotpage/") + cid;
    return {};
}

void NewsCard::open(QWidget* context, const Json& item) {
    const QString link = fields(item).link;
    if (!link.isEmpty()) {
        Utils::openURL(link);
        return;
    }
    const QString route = routeOf(item);
    if (!route.isEmpty())
        Utils::hooks().jumpRoute(context, route);
}

NewsCard::Layout NewsCard::layout(const Json& item, double width, const NewsCardOptions& options) {
    Layout out;
    const double margin = w(options.margin);
    // options.width is taken as pixels, while the margin is scaled by w(). The floor of 1 keeps
    // the rectangles from getting a zero or negative width in a very narrow list.
    const double W = options.width > 0 ? options.width : qMax(1.0, width - 2 * margin);
    const Fields f = fields(item);
    // Compared as text, so a value other than "0" shows the mark; an item without the field keeps
    // the default "0" and has none.
    out.hot = f.hot != QLatin1String("0");
    out.row = usesRowLayout(item, options.style);
    out.metaText = metaLine(item);
    const QFont titleFont = titleStyleOf(options).font();
    const QFontMetricsF metaMetrics(StyleTheme::font_black_31_11->font());
    const QString title = CardFields::text(item, "title");
    if (out.row) {
        // The picture takes half the content width at a ratio of 375 to 130: for W = 360 it is 180
        // by 62.4.
        const double pw = W / 2;
        const double ph = pw / 375 * 130;
        out.picture = QRectF(margin, 0, pw, ph);
        out.hotMark = QRectF(out.picture.right() - w(54), 0, w(54), w(43));
        const double tx = out.picture.right() + w(10);
        const double tw = qMax(1.0, margin + W - tx);
        out.titleLines = CardText::layout(title, titleFont, tw, 3);
        out.title = QRectF(tx, 0, tw, out.titleLines.height());
        // The meta line is tied to the picture's bottom edge and the card's height comes from the
        // picture alone, so a longer title does not make a row card taller.
        out.meta = QRectF(tx, ph - metaMetrics.height(), tw, metaMetrics.height());
        out.width = W + 2 * margin;
        out.height = ph + w(options.bottom);
    } else {
        // Leaves 5 pixels between two cards that share the width: W = 385 gives 190 each. Here the
        // text lies under the picture, so the height grows with the title's lines.
        const double pw = (W - 5) / 2;
        const double ph = pw / 375 * 130;
        out.picture = QRectF(margin, 0, pw, ph);
        out.titleLines = CardText::layout(title, titleFont, pw, 2);
        out.title = QRectF(margin, ph + w(8), pw, out.titleLines.height());
        out.meta = QRectF(margin, out.title.bottom() + w(4), pw, metaMetrics.height());
        out.hotMark = QRectF(margin + pw - w(54), 0, w(54), w(43));
        out.width = pw + 2 * margin;
        out.height = out.meta.bottom() + w(options.bottom);
    }
    return out;
}

void NewsCard::paint(QPainter& painter, const QPointF& origin, const Layout& layout,
                     const Json& item, const NewsCardOptions& options) {
    painter.save();
    painter.translate(origin);
    // The layout does not keep the cover address, so it is read from the item again.
    CardPicture::paint(painter, layout.picture, fields(item).cover, w(3));
    if (layout.hot) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        LocalPNG::draw(painter, layout.hotMark, QStringLiteral("ov_new_hot"));
    }
    // Must be the style the layout was made with, since the title's lines were broken to fit that
    // font.
    const TextStyle& title = titleStyleOf(options);
    painter.setFont(title.font());
    painter.setPen(title.color);
    CardText::draw(painter, layout.titleLines, layout.title.topLeft());
    const TextStyle& meta = StyleTheme::font_black_31_11;
    painter.setFont(meta.font());
    painter.setPen(meta.color);
    const QFontMetricsF metrics(painter.font());
    // The meta rectangle was sized without measuring its text, so a long line is shortened with an
    // ellipsis here.
    painter.drawText(layout.meta, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(layout.metaText, Qt::ElideRight, layout.meta.width()));
    painter.restore();
}
