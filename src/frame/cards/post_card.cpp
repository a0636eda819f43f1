/*
 * Lays out, draws and hit-tests a post card in two forms chosen by isTime: one headed by the
 * author, with an optional club button, and one headed by the date, with a coloured bar along its
 * left side. layout() yields rectangles relative to the card's corner, and a null rectangle marks
 * an optional part as absent. Painting and hit testing rely on them, but painting still reads
 * names, dates and counts from the item, so it needs the same item and options. Both forms share
 * one routine for title, excerpt and media, which hands back the y where the caller goes on.
 */
#include "cards/post_card.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "cards/user_thumb.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/utils_html.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using CardFields::at;
using CardFields::integer;
using CardFields::text;
using DesktopExtension::w;

namespace {

QString createdText(const Json& item) {
    return Utils::format(Utils::readDateTime(text(item, "created_at")).value_or(QDateTime()));
}

// layout() measures this same string to size the topic's rectangle, so a change to the text moves
// both together.
QString topicText(const Json& item) {
    return QStringLiteral("#") + text(at(item, "topic"), "name");
}

double textWidth(const TextStyle& style, const QString& s) {
    return QFontMetricsF(style.font()).horizontalAdvance(s);
}

double lineHeight(const TextStyle& style) {
    return QFontMetricsF(style.font()).height();
}

// The rectangle is often exactly as wide as the measured text. The extra pixel in the elide width
// keeps rounding from cutting such a text short.
void drawText(QPainter& p, const TextStyle& style, const QRectF& rect, const QString& s,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(rect, align,
               QFontMetricsF(p.font()).elidedText(s, Qt::ElideRight, rect.width() + 1));
}

QString countsText(const Json& item) {
    const QString bar = QStringLiteral(" ｜ ");
    return Utils::renderFixedNumber(integer(item, "comment_num")) + Utils::txt("tpl") + bar +
           Utils::renderFixedNumber(integer(item, "view_num")) + Utils::txt("yulan") + bar +
           Utils::renderFixedNumber(integer(item, "like_num")) + Utils::txt("danzan");
}

// The title, excerpt and media grid of both layouts, from `top` in a column at `x`.
double layoutBody(PostCard::Layout& out, const Json& item, double x, double width, double top,
                  double gridGap) {
    // Converted before it is measured, so that the line breaks fit the text that is shown and not
    // its markup.
    const QString title = Utils::convertEmojiAndHtml(text(item, "title"));
    out.titleLines = CardText::layout(title, StyleTheme::font_black_31_15_medium->font(), width, 0);
    out.title = QRectF(x, top, width, out.titleLines.height());
    double y = out.title.bottom();
    // Without an excerpt neither the gap nor the "is_best" badge is added, and the media follow
    // the title directly.
    const QString excerpt = PostCard::excerpt(item);
    if (!excerpt.isEmpty()) {
        y += w(10);
        if (integer(item, "is_best") == 1) {
            // The badge is its text plus 10 units wide, and the excerpt is indented by that plus 2
            // more so the two do not overlap. Its top stays 0 until the excerpt's line height is
            // known.
            const double bw = textWidth(StyleTheme::font_white_255_11, Utils::txt("jhua")) + w(10);
            out.excerptIndent = bw + w(2);
            out.badge = QRectF(x, 0, bw, w(17));
        }
        out.excerptLines =
            CardText::layout(Utils::convertEmojiAndHtml(excerpt),
                             StyleTheme::font_gray_153_14->font(), width, 2, out.excerptIndent);
        out.excerpt = QRectF(x, y, width, out.excerptLines.height());
        // Centres the badge on one line of text: a line of 20 and a badge of 17 put it 1.5 below
        // the excerpt's top.
        if (!out.badge.isNull())
            out.badge.moveTop(y + (out.excerptLines.lineHeight - out.badge.height()) / 2);
        y = out.excerpt.bottom();
    }
    const Json media = PostCard::shownMedia(item);
    if (!media.empty()) {
        y += gridGap;
        // The width is always split into three, so a single picture is not stretched. With a width
        // of 344 and gaps of 7, each tile is (344 - 14) / 3 = 110 and they start at 0, 117 and
        // 234.
        const double tile = (width - 2 * w(7)) / 3;
        const QString more = PostCard::moreMediaText(item);
        for (size_t i = 0; i < media.size(); ++i) {
            PostCard::Tile t;
            t.rect = QRectF(x + static_cast<double>(i) * (tile + w(7)), y, tile, tile);
            // A video shows its "cover" picture, because its "media_url" is not used as an image
            // here.
            t.video = integer(media[i], "type") == 2;
            t.url = text(media[i], t.video ? "cover" : "media_url");
            // Only the third tile can carry the count of hidden media; the string is empty when
            // nothing is hidden.
            if (i == 2)
                t.more = more;
            out.tiles << t;
        }
        y += tile;
    }
    return y;
}

} // namespace

// An excerpt equal to the title is dropped so that the card does not show the same text twice.
QString PostCard::excerpt(const Json& item) {
    const QString word = text(item, "content_word");
    return word == text(item, "title") ? QString() : word;
}

// Builds a new array of at most three entries; "medias" that is missing or not an array gives an
// empty one, and no grid is laid out.
Json PostCard::shownMedia(const Json& item) {
    Json out = Json::array();
    const Json& media = at(item, "medias");
    if (media.is_array())
        for (size_t i = 0; i < media.size() && i < 3; ++i)
            out.push_back(media[i]);
    return out;
}

// Five entries give "+2". The 3 here has to match the limit in shownMedia, or the count would no
// longer be that of the hidden entries.
QString PostCard::moreMediaText(const Json& item) {
    const Json& media = at(item, "medias");
    if (!media.is_array() || media.size() <= 3)
        return {};
    return QStringLiteral("+") + QString::number(media.size() - 3);
}

// The button needs both the list's option and a positive "post_club_id". Because "is_fans" is read
// on each layout, a change to it in the item shows up at the next one.
PostCard::ClubButton PostCard::clubButton(const Json& item, bool isSubscript) {
    if (!isSubscript || integer(at(item, "user"), "post_club_id") <= 0)
        return ClubButton::None;
    return integer(item, "is_fans") == 1 ? ClubButton::Joined : ClubButton::Join;
}

// In the isTime form a post opens only when "status" and "is_finished" are both 1; otherwise the
// route is empty. The other form does not check them.
QString PostCard::cardRoute(const Json& item, bool isTime) {
    if (isTime && !(integer(item, "status") == 1 && integer(item, "is_finished") == 1))
        return {};
    return QStringLiteral("/hometopicdetailpage/") + CardFields::asText(at(item, "id"));
}

QString PostCard::topicRoute(const Json& item) {
    return QStringLiteral("/communitytopicdetailpage/") +
           CardFields::asText(at(at(item, "topic"), "id"));
}

// An "aff" of 0 counts as no user and gives no route.
QString PostCard::userRoute(const Json& user) {
    const qint64 aff = integer(user, "aff");
    return aff == 0 ? QString() : QStringLiteral("/mineotherusercenter/") + QString::number(aff);
}

PostCard::Layout PostCard::layout(const Json& item, double width, const PostCardOptions& options) {
    Layout out;
    const double margin = w(options.margin);
    const double W = qMax(1.0, width - 2 * margin);
    out.width = width;
    const Json& user = at(item, "user");
    const double topicW = textWidth(StyleTheme::font_red_246_12, topicText(item));
    if (!options.isTime) {
        const double top = w(15);
        out.avatar = QRectF(margin, top, w(50), w(50));
        out.clubButton = clubButton(item, options.isSubscript);
        double right = margin + W;
        // The button and a gap of 5 units are taken off the right edge, which narrows both the
        // name and the time line below it. Without a button they may run to the margin.
        if (out.clubButton != ClubButton::None) {
            out.club = QRectF(right - w(60), top + w(10), w(60), w(30));
            right = out.club.left() - w(5);
        }
        const double nx = out.avatar.right() + w(10);
        const double nameH = lineHeight(StyleTheme::font_black_31_14);
        const double timeH = lineHeight(StyleTheme::font_gray_153_11);
        // Centres name and time as one block beside the avatar: heights of 20 and 16 with a gap of
        // 2 start (50 - 38) / 2 = 6 below its top.
        const double blockTop = top + (w(50) - nameH - w(2) - timeH) / 2;
        double nameW = textWidth(StyleTheme::font_black_31_14, text(user, "nickname"));
        // Room kept for the marks after the name: 17 is a gap of 5 plus the 12 of the tick, 43 is
        // a gap of 5 plus the 38 of the picture. These sums must follow the rectangles below. With
        // 230 available and both marks present, the name gets at most 170.
        double extras = (integer(user, "auth_status") == 1 ? w(17) : 0) +
                        (text(user, "vip_bg").isEmpty() ? 0 : w(43));
        nameW = qMin(nameW, qMax(0.0, right - nx - extras));
        out.name = QRectF(nx, blockTop, nameW, nameH);
        // Moves along as marks are placed, so the "vip_bg" picture sits right after the name when
        // there is no tick.
        double ex = out.name.right();
        if (integer(user, "auth_status") == 1) {
            out.verified = QRectF(ex + w(5), blockTop + (nameH - w(12)) / 2, w(12), w(12));
            ex = out.verified.right();
        }
        if (!text(user, "vip_bg").isEmpty())
            out.vip = QRectF(ex + w(5), blockTop + (nameH - w(13)) / 2, w(38), w(13));
        out.time = QRectF(nx, out.name.bottom() + w(2), qMax(1.0, right - nx), timeH);
        double y = layoutBody(out, item, margin, W, out.avatar.bottom() + w(10), w(15));
        y += w(8);
        // Spans the full width and so overlaps the topic at its right end; paint() subtracts the
        // topic's width before it places the counts.
        out.counters = QRectF(margin, y, W, w(20));
        out.topic = QRectF(margin + W - topicW, y, topicW, w(20));
        y = out.counters.bottom() + w(10);
        out.divider = QRectF(margin, y, W, 0.5);
        out.height = y + 0.5;
        return out;
    }
    out.time = QRectF(margin, 0, W, lineHeight(StyleTheme::font_gray_153_12));
    const double blockTop = out.time.bottom() + w(10);
    // The content starts 10 units to the right of the bar, which is 2 pixels wide and not scaled.
    const double cx = margin + 2 + w(10);
    const double cw = qMax(1.0, margin + W - cx);
    double y = layoutBody(out, item, cx, cw, blockTop, w(12));
    y += w(15);
    // Counts and topic use different fonts, so the row takes the taller of the two.
    const double rowH =
        qMax(lineHeight(StyleTheme::font_black_31_12), lineHeight(StyleTheme::font_red_246_12));
    out.counters = QRectF(cx, y, cw, rowH);
    out.topic = QRectF(cx + cw - topicW, y, topicW, rowH);
    y = out.counters.bottom();
    const qint64 status = integer(item, "status");
    // Only these two states get a status line. For others the rectangle stays null, which is what
    // paint() tests.
    if (status == 0 || status == 2) {
        y += w(10);
        out.review = QRectF(cx, y, cw, lineHeight(StyleTheme::font_gray_102_11));
        y = out.review.bottom();
    }
    // Set last because the bar runs from the title's top down to the end of the content, status
    // line included if there is one.
    out.reviewBar = QRectF(margin, blockTop, 2, y - blockTop);
    out.height = y + w(10);
    return out;
}

// Everything is drawn relative to `origin`; the save and restore pair keeps the shift, fonts and
// pens from leaking into the caller's painter.
void PostCard::paint(QPainter& p, const QPointF& origin, const Layout& l, const Json& item,
                     const PostCardOptions& options) {
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Json& user = at(item, "user");
    if (!options.isTime) {
        UserThumb::paint(p, l.avatar, user);
        drawText(p, StyleTheme::font_black_31_14, l.name, text(user, "nickname"));
        if (!l.verified.isNull()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(StyleTheme::red246Color));
            p.drawEllipse(l.verified);
            QPen tick(Qt::white, qMax(1.0, w(1.5)));
            tick.setCapStyle(Qt::RoundCap);
            p.setPen(tick);
            const QRectF r = l.verified;
            // The tick's three points are fractions of the circle's size, so it keeps its shape at
            // other scales.
            p.drawPolyline(
                QPolygonF({QPointF(r.left() + r.width() * 0.28, r.center().y()),
                           QPointF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.68),
                           QPointF(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34)}));
        }
        if (!l.vip.isNull())
            CardPicture::paint(p, l.vip, text(user, "vip_bg"), 0);
        drawText(p, StyleTheme::font_gray_153_11, l.time, createdText(item));
        if (l.clubButton != ClubButton::None) {
            const bool joined = l.clubButton == ClubButton::Joined;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(
                QColor::fromRgba(joined ? StyleTheme::gray153Color : StyleTheme::red246Color), 1));
            // The half-pixel inset keeps the one-pixel outline inside the rectangle, and a radius
            // of 15 units on a height of 30 makes the ends round.
            p.drawRoundedRect(l.club.adjusted(0.5, 0.5, -0.5, -0.5), w(15), w(15));
            drawText(
                p, joined ? StyleTheme::font_gray_153_14.get() : StyleTheme::font_red_246_14.get(),
                l.club, Utils::txt(joined ? "ydyue" : "dyue"), Qt::AlignCenter);
        }
    } else {
        drawText(p, StyleTheme::font_gray_153_12, l.time, createdText(item));
        p.fillRect(l.reviewBar, QColor::fromRgba(StyleTheme::red246Color));
    }
    p.setFont(StyleTheme::font_black_31_15_medium->font());
    p.setPen(StyleTheme::font_black_31_15_medium->color);
    CardText::draw(p, l.titleLines, l.title.topLeft());
    if (!l.badge.isNull()) {
        QPainterPath path;
        path.addRoundedRect(l.badge, w(2), w(2));
        // A copy of the theme's gradient, so aiming it from the badge's left to its right edge
        // leaves the shared one unchanged.
        QLinearGradient grad = StyleTheme::gradBlue;
        grad.setStart(l.badge.topLeft());
        grad.setFinalStop(l.badge.topRight());
        p.fillPath(path, grad);
        drawText(p, StyleTheme::font_white_255_11, l.badge, Utils::txt("jhua"), Qt::AlignCenter);
    }
    if (!l.excerptLines.lines.isEmpty()) {
        p.setFont(StyleTheme::font_gray_153_14->font());
        p.setPen(StyleTheme::font_gray_153_14->color);
        // The indent must be the one used for breaking the lines, otherwise the text would run
        // under the badge or past the edge.
        CardText::draw(p, l.excerptLines, l.excerpt.topLeft(), l.excerptIndent);
    }
    for (const Tile& t : l.tiles) {
        CardPicture::paint(p, t.rect, t.url, w(5));
        if (t.video) {
            const QRectF play(t.rect.center().x() - w(15), t.rect.center().y() - w(15), w(30),
                              w(30));
            LocalPNG::draw(p, play, QStringLiteral("ov_play_n"));
        }
        if (!t.more.isEmpty()) {
            const TextStyle& style = StyleTheme::font_white_255_12;
            const double bw = textWidth(style, t.more) + w(10);
            const double bh = lineHeight(style);
            // Sized to its text plus 10 units and kept 6 units away from the tile's right and
            // bottom edges.
            const QRectF box(t.rect.right() - w(6) - bw, t.rect.bottom() - w(6) - bh, bw, bh);
            QPainterPath path;
            path.addRoundedRect(box, w(2), w(2));
            // Black at about half opacity, as the top byte is the alpha value.
            p.fillPath(path, QColor::fromRgba(0x7F000000));
            drawText(p, style, box, t.more, Qt::AlignCenter);
        }
    }
    if (!options.isTime) {
        // The two arrays are paired by index, so an icon and its count have to be moved together.
        const char* icons[] = {"ov_post_comment", "ov_post_eye", "ov_post_like"};
        const char* keys[] = {"comment_num", "view_num", "like_num"};
        // The width left of the topic is shared equally: (344 - 80) / 3 = 88 per count. The icon
        // takes 20 of it and the gaps 4, which leaves 64 for the number.
        const double slot = (l.counters.width() - l.topic.width()) / 3;
        for (int i = 0; i < 3; ++i) {
            const double x = l.counters.left() + i * slot;
            const QRectF icon(x, l.counters.top(), w(20), w(20));
            LocalPNG::draw(p, icon, QString::fromLatin1(icons[i]));
            drawText(p, StyleTheme::font_black_31_12,
                     QRectF(icon.right() + w(2), l.counters.top(), slot - w(24), w(20)),
                     Utils::renderFixedNumber(integer(item, keys[i])));
        }
        p.fillRect(l.divider, QColor::fromRgba(StyleTheme::gray230Color));
    } else {
        drawText(p, StyleTheme::font_black_31_12,
                 QRectF(l.counters.left(), l.counters.top(), l.counters.width() - l.topic.width(),
                        l.counters.height()),
                 countsText(item));
        const qint64 status = integer(item, "status");
        if (!l.review.isNull()) {
            // State 2 shows a heading followed by the item's "refuse_reason"; state 0 uses fixed
            // texts for both. The tail starts where the measured heading ends, so the two colours
            // read as one line.
            const QString head =
                status == 2 ? Utils::txt("bjyy") + QStringLiteral("：") : Utils::txt("dqshjd");
            const QString tail = status == 2 ? text(item, "refuse_reason") : Utils::txt("dsh");
            const double hw = textWidth(StyleTheme::font_gray_102_11, head);
            drawText(p, StyleTheme::font_gray_102_11,
                     QRectF(l.review.left(), l.review.top(), hw + 1, l.review.height()), head);
            drawText(p, StyleTheme::font_red_246_11,
                     QRectF(l.review.left() + hw, l.review.top(), l.review.width() - hw,
                            l.review.height()),
                     tail);
        }
    }
    drawText(p, StyleTheme::font_red_246_12, l.topic, topicText(item),
             Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}

// `pos` is relative to the card's corner. The small parts are tested before the whole card, since
// they lie inside it and would otherwise never be reached. A button that shows the joined state
// still reports Club, and space between the parts counts as the card.
PostCard::Hit PostCard::hit(const Layout& l, const QPointF& pos) {
    if (pos.x() < 0 || pos.y() < 0 || pos.x() > l.width || pos.y() > l.height)
        return Hit::None;
    if (l.clubButton != ClubButton::None && l.club.contains(pos))
        return Hit::Club;
    if (!l.avatar.isNull() && l.avatar.contains(pos))
        return Hit::Avatar;
    if (l.topic.contains(pos))
        return Hit::Topic;
    return Hit::Card;
}
