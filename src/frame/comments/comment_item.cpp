/*
 * Builds the widget for one comment out of its JSON: a head row, a tappable body with text, quote,
 * media and footer, and a box of sub-replies. rebuild() clears the layout and makes these parts
 * anew from the shared comment; the constructor, setComment(), a landed like and a change of media
 * width lead to it. Taps run closures that hold a guarded pointer to the item and end in a route,
 * a callback from the options or the like service. Since the media width is read while parts are
 * built, it has to be set before the rebuild that should use it.
 */
#include "comments/comment_item.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "cards/card_fields.h"
#include "cards/utils_views.h"
#include "comments/comment_likes.h"
#include "images/netimage_tool.h"
#include "net/enc_decrypt.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/player_route.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/utils_html.h"
#include "util/utils_links.h"
#include "util/utils_platform.h"
#include "widgets/divider_line.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QDateTime>
#include <QGradient>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::wi;

namespace {

// Yields a shared null value for a missing key or a map that is no object, so calls can be nested
// and the result tested with is_object(). The result otherwise points into `map`, so it must not
// outlive it; copy what a closure needs.
const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

// A shown text: line breaks out, then character references and escapes decoded.
QString shown(const QString& text) {
    // Breaks go before decoding here, so one that only decoding yields would stay in the text.
    QString t = text;
    t.remove(u'\n');
    return Utils::convertEmojiAndHtml(t);
}

// A small label on a left-to-right gradient.
QLabel* badge(const QString& text, const StyleTheme::NamedGradient& gradient, double height) {
    auto* l = Utils::plainLabel(text, StyleTheme::font_white_255_10.get());
    l->setAlignment(Qt::AlignCenter);
    l->setFixedHeight(wi(height));
    l->setContentsMargins(wi(4), 0, wi(4), 0);
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                         .arg(StyleTheme::css(gradient))
                         .arg(wi(3)));
    return l;
}

// A text with links takes every release of the button, also one on no link; such a click
// replies, as a click on the rest of the body does.
class LinkTextTaps : public QObject {
public:
    // The label becomes the parent, so the filter is created with a bare `new` and dies with its
    // label.
    LinkTextTaps(QLabel* label, std::function<void()> tap) : QObject(label), m_tap(std::move(tap)) {
        // The signal comes while the label handles the release inside eventFilter(), so the flag
        // is up to date when that call returns.
        connect(label, &QLabel::linkActivated, this, [this] { m_linked = true; });
        label->installEventFilter(this);
    }

protected:
    // Presses, moves, other buttons and releases outside the label pass on untouched; only a left
    // release inside it is taken over.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = static_cast<QLabel*>(watched);
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton ||
            !label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
        // The label sees the release first, and says whether it opened a link.
        m_linked = false;
        // Opening a link may lead to a rebuild that deletes the label and this filter with it, so
        // `self` is tested before any member is read again.
        QPointer<LinkTextTaps> self(this);
        // event() is protected in QLabel but public in QObject, hence the cast. Calling it
        // directly also goes past the event filters, so this one is not entered again.
        static_cast<QObject*>(label)->event(event);
        if (self && !m_linked && m_tap)
            m_tap();
        // The label has already had the release; passing it on would deliver it a second time.
        return true;
    }

private:
    std::function<void()> m_tap;
    bool m_linked = false;
};

// A sub-reply's text and, two spaces after its last word, its chip: on the text's last line
// where it fits, at the start of a line of its own otherwise.
class TextThenChip : public QWidget {
public:
    // Lays out and paints the text itself, because a QLabel does not tell where its last line
    // ends, which is what the chip's place depends on. The chip stays a real child widget, owned
    // from here on.
    TextThenChip(const QString& text, const TextStyle& style, QWidget* chip)
        : m_text(text), m_font(style.font()), m_color(style.color), m_chip(chip) {
        setObjectName(QStringLiteral("replyText"));
        m_chip->setParent(this);
        // Together with hasHeightForWidth() this tells a layout that the height depends on the
        // width, so that wrapped lines and a chip pushed below them get their room.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width).height; }
    // The width at which everything fits on one line: with a text of 100, a gap of 8 and a chip of
    // 40 it is 149. The spare pixel covers the rounding up of the line's end in arrange(), which
    // could otherwise push the chip to a second line.
    QSize sizeHint() const override {
        const QFontMetrics metrics(m_font);
        const int oneLine =
            metrics.horizontalAdvance(m_text) + gap() + m_chip->sizeHint().width() + 1;
        return {oneLine, heightForWidth(oneLine)};
    }
    // The text may break anywhere, so the chip is the part that cannot get narrower.
    QSize minimumSizeHint() const override {
        const int least = m_chip->sizeHint().width();
        return {least, heightForWidth(least)};
    }

protected:
    // Only here is the chip moved. Size queries call arrange() for widths that may never be used,
    // so it must not move the chip itself.
    void resizeEvent(QResizeEvent*) override {
        const Arrangement a = arrange(width());
        m_chip->setGeometry(QRect(a.chip, m_chip->sizeHint()));
    }
    void paintEvent(QPaintEvent*) override {
        // Called for its effect on `m_layout`: a size query since the last resize may have left
        // lines broken for another width. When the width is unchanged this costs nothing.
        arrange(width());
        QPainter painter(this);
        painter.setPen(m_color);
        m_layout.draw(&painter, QPointF(0, 0));
    }

private:
    struct Arrangement {
        QPoint chip;
        int height = 0;
    };

    int gap() const { return QFontMetrics(m_font).horizontalAdvance(QStringLiteral("  ")); }

    // Breaks the text into lines for `width` and finds the chip's place and the total height.
    // Sizing, resizing and painting all go through here, so they agree on the same line breaks.
    Arrangement arrange(int width) const {
        // The width is the only key, as text and font are fixed at construction. A setter for
        // either would have to reset `m_laidWidth`.
        if (width == m_laidWidth)
            return m_arranged;
        width = std::max(1, width);
        m_layout.setText(m_text);
        m_layout.setFont(m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal y = 0;
        qreal lastEnd = 0;
        qreal lastTop = 0;
        qreal lastHeight = QFontMetricsF(m_font).height();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            // Each pass overwrites these values, so after the loop they describe the last line,
            // the one the chip may join.
            lastEnd = line.naturalTextWidth();
            lastTop = y;
            lastHeight = line.height();
            y += line.height();
        }
        m_layout.endLayout();
        const QSize chip = m_chip->sizeHint();
        Arrangement a;
        // Rounded up so that the chip never overlaps the last letter; with no text there is no gap
        // either and the chip starts at the left edge.
        const int after = m_text.isEmpty() ? 0 : int(std::ceil(lastEnd)) + gap();
        // For a width of 200, a gap of 8 and a chip of 40: a last line ending at 120.3 gives 121 +
        // 8 + 40 = 169, so the chip joins it; one ending at 160.3 gives 209, so the chip goes
        // below.
        if (after + chip.width() <= width) {
            // Centres the chip on the last line. With a second line at 20, 20 high, and a chip of
            // 24, the chip starts at 18 and ends at 42, two pixels below the text, and the height
            // becomes 42.
            a.chip = QPoint(after, int(std::lround(lastTop + (lastHeight - chip.height()) / 2)));
            a.height = int(std::ceil(std::max(y, qreal(a.chip.y() + chip.height()))));
        } else {
            a.chip = QPoint(0, int(std::ceil(y)));
            a.height = a.chip.y() + chip.height();
        }
        a.chip.setY(std::max(0, a.chip.y()));
        m_laidWidth = width;
        m_arranged = a;
        return a;
    }

    QString m_text;
    QFont m_font;
    QColor m_color;
    QWidget* m_chip;
    // Mutable because the const size queries lay the text out too; it holds the lines of the width
    // asked for last, which need not be the widget's own.
    mutable QTextLayout m_layout;
    mutable int m_laidWidth = -1;
    mutable Arrangement m_arranged;
};

// No tap is attached to the chip. It stands inside a TapBox in both places, the body for the
// footer and the text box for a sub-reply, and those do the replying. The radius of 10 is half the
// height of 20, which makes the ends round.
QWidget* replyChip() {
    auto* chip =
        Utils::plainLabel(Utils::txt(QStringLiteral("hf")), StyleTheme::font_gray_153_11.get());
    chip->setAlignment(Qt::AlignCenter);
    chip->setFixedHeight(wi(20));
    chip->setContentsMargins(wi(8), 0, wi(8), 0);
    chip->setStyleSheet(QStringLiteral("background:%1; border:1px solid %2; border-radius:%3px;")
                            .arg(StyleTheme::css(StyleTheme::gray245Color),
                                 StyleTheme::css(StyleTheme::gray204Color))
                            .arg(wi(10)));
    return chip;
}

} // namespace

CommentItem::CommentItem(std::shared_ptr<Json> comment, CommentItemOptions options, QWidget* parent)
    : QWidget(parent), m_comment(std::move(comment)), m_options(std::move(options)) {
    // From here on `m_comment` is never null, which the other methods rely on when they
    // dereference it without a test.
    if (!m_comment)
        m_comment = std::make_shared<Json>(Json::object());
    // Has to exist before the first rebuild(), which fills it.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
    // A like may land for a comment that several items show, so each listens and picks out its own
    // by kind and id; ids are compared only within one kind. An item whose comment already has the
    // new state leaves it as it is. With `this` as context the connection ends with the item.
    connect(&CommentLikes::instance(), &CommentLikes::landed, this,
            [this](CommentKind kind, const QString& id, bool liked) {
                if (kind != m_options.kind || CommentRules::idText(*m_comment, kind) != id ||
                    CommentRules::isLiked(*m_comment) == liked)
                    return;
                CommentRules::setLiked(*m_comment, liked);
                rebuild();
            });
}

// A null pointer keeps the present comment but still rebuilds, which serves to show changes made
// to the JSON in place. The pointer is shared, so a like written here is seen by the other
// holders.
void CommentItem::setComment(std::shared_ptr<Json> comment) {
    if (comment)
        m_comment = std::move(comment);
    rebuild();
}

// Asks the host to put its input away; a true answer from `inputToggle(false)` means the tap was
// used up by that and must not leave the page. Without the callback the answer is no, so avatar,
// names and the "more" line then do nothing.
bool CommentItem::leaveAllowed() {
    if (!m_options.inputToggle)
        return false;
    return !m_options.inputToggle(false);
}

// The input is asked first, so a tap on a name without a usable `aff` still goes through the
// toggle, but opens no page.
void CommentItem::jumpCenterPage(qint64 aff) {
    if (!leaveAllowed() || aff == 0)
        return;
    Utils::hooks().jumpRoute(this, QStringLiteral("/mineotherusercenter/") + QString::number(aff));
}

void CommentItem::rebuild() {
    Utils::clearLayout(m_layout);
    // These point at widgets of the layout just cleared. A part that the new comment lacks, such
    // as the "more" line, is not assigned again, so its pointer has to be null rather than stale.
    m_likeCount = nullptr;
    m_likeControl = nullptr;
    m_avatar = nullptr;
    m_more = nullptr;
    m_shownReplies = 0;
    m_hasMedia = false;
    const Json& c = *m_comment;
    const CommentKeys& keys = CommentKeys::of(m_options.kind);

    m_layout->addSpacing(wi(15));
    m_layout->addWidget(headRow());

    // The body takes the taps that its parts leave: the author's row and the sub-reply box
    // around it take none.
    auto* body = new TapBox([self = QPointer<CommentItem>(this)] {
        if (self)
            self->tapBody();
    });
    body->setObjectName(QStringLiteral("commentBody"));
    auto* bl = new QVBoxLayout(body);
    // Lines the body up with the author's name: 38 for the avatar plus the head row's gap of 8.
    // replyBox() and mediaWidth() use the same 46, so the three must change together.
    bl->setContentsMargins(wi(46), 0, 0, 0);
    bl->setSpacing(wi(6));
    QString text = CardFields::text(c, keys.text);
    // Posts are decoded first and stripped of breaks after, so breaks that come out of the
    // decoding go too; the other kinds use the opposite order of shown().
    if (m_options.kind == CommentKind::Post) {
        text = Utils::convertEmojiAndHtml(text);
        text.remove(u'\n');
    } else {
        text = shown(text);
    }
    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(wi(4));
    if (CardFields::integer(c, "is_top") == 1) {
        auto* top = badge(Utils::txt(QStringLiteral("zd")), StyleTheme::gradBlue, 16);
        textRow->addWidget(top, 0, Qt::AlignTop);
    }
    TextStyle style = StyleTheme::font_black_31_17.get();
    QLabel* textLabel = Utils::getContentSpan(text, {.style = style});
    new LinkTextTaps(textLabel, [self = QPointer<CommentItem>(this)] {
        if (self)
            self->tapBody();
    });
    textLabel->setObjectName(QStringLiteral("commentText"));
    textRow->addWidget(textLabel, 1);
    bl->addLayout(textRow);
    if (QWidget* q = quote())
        bl->addWidget(q);
    if (m_options.kind == CommentKind::Post)
        if (QWidget* m = media())
            bl->addWidget(m, 0, Qt::AlignLeft); // at its own width, so few tiles keep their places
    bl->addWidget(footer());
    m_layout->addWidget(body);

    // An item marked `isSecond` gets no sub-reply box, even if its comment carries replies; the
    // first of them gets a wider space below instead.
    if (m_options.isSecond) {
        if (m_options.isFirst)
            m_layout->addSpacing(wi(30));
    } else if (QWidget* box = replyBox()) {
        m_layout->addSpacing(wi(8));
        m_layout->addWidget(box);
    }
    if (m_options.isFirst)
        m_layout->addWidget(
            new DividerLine(QColor::fromRgba(StyleTheme::gray235Color), DesktopExtension::w(0.5)));
}

QWidget* CommentItem::headRow() {
    Json& c = *m_comment;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(wi(8));
    // A copy, replaced by an empty object when the member is missing, so that the lookups below
    // work on an object in either case.
    const Json member = at(c, "member").is_object() ? at(c, "member") : Json::object();
    QPointer<CommentItem> self(this);
    // The avatar hands over its own jump instead of running it, so that it passes the same check
    // as the names do.
    m_avatar = Utils::userThumbWidget(row, member, 38, [self](const std::function<void()>& jump) {
        if (self && self->leaveAllowed())
            jump();
    });
    h->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* name = Utils::plainLabel(
        CommentRules::authorName(c, m_options.kind),
        StyleTheme::font(
            {.size = 15, .color = QColor::fromRgba(StyleTheme::black31Color), .weight = 700}));
    name->setObjectName(QStringLiteral("commentAuthor"));
    h->addWidget(name);
    if (CardFields::integer(c, "is_landlord") == 1)
        h->addWidget(Utils::plainLabel(u'[' + Utils::txt(QStringLiteral("louzu")) + u']',
                                       StyleTheme::font_red_246_12.get()));
    if (CardFields::integer(member, "auth_status") == 1) {
        auto* mark = new LocalPNG(QStringLiteral("ov_check_circle"), DesktopExtension::w(14),
                                  DesktopExtension::w(14));
        mark->setObjectName(QStringLiteral("verifiedMark"));
        h->addWidget(mark);
    }
    if (CardFields::integer(member, "is_official") == 1)
        h->addWidget(badge(Utils::txt(QStringLiteral("gfang")), StyleTheme::gradRed, 14));
    h->addStretch(1);

    // Takes the comment itself as changeable and has to come before the count and the like state
    // are read for display.
    CommentRules::settleLikeCount(c);
    const bool liked = CardFields::integer(c, "is_like") == 1;
    auto* likeBox = new TapBox([self] {
        if (self)
            self->like();
    });
    likeBox->setObjectName(QStringLiteral("commentLike"));
    m_likeControl = likeBox;
    auto* lh = new QHBoxLayout(likeBox);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(wi(3));
    m_likeCount = Utils::plainLabel(
        Utils::renderFixedNumber(CardFields::integer(c, "like_num")),
        StyleTheme::font({.size = 13,
                          .color = QColor::fromRgba(liked ? StyleTheme::red246Color
                                                          : StyleTheme::black31Color)}));
    lh->addWidget(m_likeCount);
    lh->addWidget(new LocalPNG(liked ? QStringLiteral("ov_comment_like_h")
                                     : QStringLiteral("ov_comment_like_n"),
                               DesktopExtension::w(18), DesktopExtension::w(18)));
    h->addWidget(likeBox);
    // The avatar's height, so the row stays the same whether or not it has badges.
    row->setFixedHeight(wi(38));
    return row;
}

// The quoted reply, or null when the comment answers none. Its name opens that author's page,
// while its text replies to this comment, as the body does.
QWidget* CommentItem::quote() {
    const Json& reply = at(*m_comment, "reply");
    if (!reply.is_object())
        return nullptr;
    auto* box =
        new RoundedBox(QColor::fromRgba(StyleTheme::gray245Color), RoundedBox::Corners::all(wi(5)));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(wi(8), wi(6), wi(8), wi(6));
    h->setSpacing(0);
    // Copied into the closure, as `reply` points into a JSON that setComment() may replace.
    const qint64 aff = CardFields::integer(reply, "aff");
    QPointer<CommentItem> self(this);
    auto* who = new TapBox([self, aff] {
        if (self)
            self->jumpCenterPage(aff);
    });
    auto* wl = new QHBoxLayout(who);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->addWidget(Utils::plainLabel(
        u'@' + CardFields::text(reply, "nickname") + QStringLiteral("："),
        StyleTheme::font(
            {.size = 15, .color = QColor::fromRgba(StyleTheme::black31Color), .weight = 500})));
    h->addWidget(who, 0, Qt::AlignTop);
    QLabel* said = Utils::getContentSpan(
        shown(CardFields::text(reply, CommentKeys::of(m_options.kind).quoteText)),
        {.style =
             StyleTheme::font({.size = 15, .color = QColor::fromRgba(StyleTheme::gray102Color)})});
    new LinkTextTaps(said, [self] {
        if (self)
            self->tapBody();
    });
    h->addWidget(said, 1);
    return box;
}

// Shows one sort of media only: an advert before a video, a video before the picture grid. Where
// several entries share a type, the last one wins. Returns null when there is nothing to show.
QWidget* CommentItem::media() {
    const Json& medias = at(*m_comment, "medias");
    if (!medias.is_array() || medias.empty())
        return nullptr;
    const Json* advert = nullptr;
    const Json* video = nullptr;
    for (const Json& m : medias) {
        if (CardFields::integer(m, "type") == 3)
            advert = &m;
        if (CardFields::integer(m, "type") == 2)
            video = &m;
    }
    const double width = mediaWidth();
    m_hasMedia = true;
    // Kept for resizeEvent(), which compares it with the width then current to tell whether the
    // tiles are out of date.
    m_builtMediaWidth = width;
    if (advert) {
        const QSizeF size = CommentRules::advertSize(*advert, width);
        // The advert has no target of its own here: tapBody() looks it up again in the comment and
        // opens its link.
        auto* box = new TapBox([self = QPointer<CommentItem>(this)] {
            if (self)
                self->tapBody();
        });
        box->setObjectName(QStringLiteral("commentMedia"));
        box->setFixedSize(size.toSize());
        auto* image = new NetImageTool(CardFields::text(*advert, "media_url"), size.width(),
                                       size.height(), BoxFit::Cover, wi(6), box);
        image->setGeometry(0, 0, int(size.width()), int(size.height()));
        auto* mark = Utils::plainLabel(Utils::txt(QStringLiteral("gangao")),
                                       StyleTheme::font_white_255_11.get());
        mark->setParent(box);
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(QStringLiteral("background:%1; border-top-right-radius:%2px;")
                                .arg(StyleTheme::css(StyleTheme::red246Color))
                                .arg(wi(3)));
        mark->setGeometry(int(size.width()) - wi(50), 0, wi(50), wi(20));
        return box;
    }
    if (video) {
        // Half the width at 16:9: a media width of 320 gives 160 by 90.
        const double w = width / 2;
        const double h = w * 9 / 16;
        const QString cover = CardFields::text(*video, "cover");
        const QString url = CardFields::text(*video, "media_url");
        auto* box = new TapBox([self = QPointer<CommentItem>(this), cover, url] {
            if (self && Utils::unFocusNode(self))
                Utils::hooks().jumpRoute(self,
                                         PlayerRoute::make(cover, url, QStringLiteral("0###0")));
        });
        box->setObjectName(QStringLiteral("commentMedia"));
        box->setFixedSize(int(w), int(h));
        auto* image = new NetImageTool(cover, w, h, BoxFit::Cover, wi(6), box);
        image->setGeometry(0, 0, int(w), int(h));
        auto* play =
            new LocalPNG(QStringLiteral("ov_play_n"), wi(30), wi(30), BoxFit::Contain, box);
        play->setGeometry(int(w / 2) - wi(15), int(h / 2) - wi(15), wi(30), wi(30));
        return box;
    }
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("commentMedia"));
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(wi(5));
    // Three tiles and the two gaps between them fill the width: 310 with gaps of 5 gives (310 -
    // 10) / 3 = 100 each.
    const double side = (width - 2 * wi(5)) / 3;
    QStringList urls;
    for (const Json& m : medias)
        urls << CardFields::text(m, "media_url");
    for (int i = 0; i < urls.size(); ++i) {
        const QString url = urls.at(i);
        // Each tile carries the whole list, so that the preview gets all pictures along with the
        // index of the tapped one. The list is copied, as the JSON may be replaced before the tap.
        auto* tile = new TapBox([self = QPointer<CommentItem>(this), urls, url] {
            if (!self || !Utils::unFocusNode(self))
                return;
            Json payload = Json::object();
            Json list = Json::array();
            for (const QString& u : urls)
                list.push_back(u.toStdString());
            payload["resources"] = list;
            // Finds the first entry with this address, so of two tiles with the same picture both
            // send the index of the earlier one.
            payload["index"] = qint64(urls.indexOf(url));
            Utils::hooks().jumpRoute(self,
                                     QStringLiteral("/homepreviewviewpage/") +
                                         EncDecrypt::encry(QString::fromStdString(payload.dump())));
        });
        tile->setFixedSize(int(side), int(side));
        auto* image = new NetImageTool(url, side, side, BoxFit::Cover, wi(3), tile);
        image->setGeometry(0, 0, int(side), int(side));
        // Fills rows of three from the left: the fifth tile, `i` = 4, goes to row 1, column 1.
        g->addWidget(tile, i / 3, i % 3);
    }
    return grid;
}

QWidget* CommentItem::footer() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(wi(8));
    // A time that cannot be read becomes an invalid QDateTime, and format() decides what the label
    // then says.
    const QDateTime time =
        Utils::readDateTime(CardFields::text(*m_comment, CommentKeys::of(m_options.kind).time))
            .value_or(QDateTime());
    QLabel* when = Utils::plainLabel(Utils::format(time), StyleTheme::font_gray_153_11.get());
    when->setObjectName(QStringLiteral("commentTime"));
    h->addWidget(when);
    h->addWidget(replyChip());
    h->addStretch(1);
    return row;
}

// The box of sub-replies, or null when none are to be shown, in which case there is no "more" line
// either. `shownList` is local to this call, so the closures capture ids and hints by value and
// never a reference into it.
QWidget* CommentItem::replyBox() {
    const Json shownList = CommentRules::shownReplies(*m_comment, m_options.kind);
    if (shownList.empty())
        return nullptr;
    auto* box =
        new RoundedBox(QColor::fromRgba(StyleTheme::gray245Color), RoundedBox::Corners::all(wi(5)));
    // Has no parent until `wrap` takes it below. The indent belongs to `wrap`, outside the
    // coloured box, so the grey background starts under the text and not under the avatar.
    auto* outer = new QHBoxLayout;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(wi(10), wi(8), wi(10), wi(8));
    v->setSpacing(wi(6));
    QPointer<CommentItem> self(this);
    const CommentKind kind = m_options.kind;
    for (const Json& r : shownList) {
        // Started from zero by rebuild(), so it counts the lines of the present build.
        ++m_shownReplies;
        auto* para = new QWidget;
        auto* p = new QHBoxLayout(para);
        p->setContentsMargins(0, 0, 0, 0);
        p->setSpacing(0);
        if (CardFields::integer(r, "is_landlord") == 1)
            p->addWidget(Utils::plainLabel(u'[' + Utils::txt(QStringLiteral("louzu")) + u']',
                                           StyleTheme::font_red_246_14.get()));
        const TextStyle nameStyle = StyleTheme::font(
            {.size = 15, .color = QColor::fromRgba(StyleTheme::black31Color), .weight = 500});
        const qint64 aff = CardFields::integer(at(r, "member"), "aff");
        auto* name = new TapBox([self, aff] {
            if (self)
                self->jumpCenterPage(aff);
        });
        auto* nl = new QHBoxLayout(name);
        nl->setContentsMargins(0, 0, 0, 0);
        // Decides the form of the line: "A @ B：text" with a tap on each name when the sub-reply
        // answers someone, "A：text" otherwise.
        const Json& to = at(r, "reply_member");
        nl->addWidget(
            Utils::plainLabel(CommentRules::authorName(r, kind) +
                                  (to.is_object() ? QStringLiteral(" @ ") : QStringLiteral("：")),
                              nameStyle));
        p->addWidget(name, 0, Qt::AlignTop);
        if (to.is_object()) {
            const qint64 toAff = CardFields::integer(to, "aff");
            auto* toName = new TapBox([self, toAff] {
                if (self)
                    self->jumpCenterPage(toAff);
            });
            auto* tl = new QHBoxLayout(toName);
            tl->setContentsMargins(0, 0, 0, 0);
            tl->addWidget(Utils::plainLabel(CardFields::text(to, "nickname") + QStringLiteral("："),
                                            nameStyle));
            p->addWidget(toName, 0, Qt::AlignTop);
        }
        // Taken from the sub-reply `r`, so that a tap on its text answers that line and not the
        // comment above it.
        const QString hint = CommentRules::replyHint(r, kind);
        const QString id = CommentRules::idText(r, kind);
        auto* says = new TapBox([self, hint, id] {
            if (self && self->m_options.onReply)
                self->m_options.onReply(hint, id);
        });
        auto* sl = new QHBoxLayout(says);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->addWidget(new TextThenChip(
            shown(CardFields::text(r, CommentKeys::of(kind).text)),
            StyleTheme::font({.size = 15, .color = QColor::fromRgba(StyleTheme::gray102Color)}),
            replyChip()));
        p->addWidget(says, 1);
        v->addWidget(para);
    }
    const QString more = CommentRules::moreText(*m_comment, kind);
    if (!more.isEmpty()) {
        m_more = new TapBox([self] {
            if (self)
                self->tapMore();
        });
        m_more->setObjectName(QStringLiteral("commentMore"));
        auto* ml = new QHBoxLayout(m_more);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->addWidget(Utils::plainLabel(more, StyleTheme::font_blue_30_15_medium.get()));
        ml->addStretch(1);
        v->addWidget(m_more);
    }
    auto* wrap = new QWidget;
    wrap->setLayout(outer);
    outer->setContentsMargins(wi(46), 0, 0, 0);
    outer->addWidget(box);
    return wrap;
}

// Changes no widget itself: the heart and the count follow when `landed` reaches the connection
// made in the constructor.
void CommentItem::like() {
    if (!Utils::unFocusNode(this))
        return;
    CommentLikes::instance().like(m_options.kind, *m_comment);
}

// Where a tap on the text, quote, footer or advert ends. In a post with an advert it opens the
// advert's link; otherwise it replies to the comment.
void CommentItem::tapBody() {
    const Json& medias = at(*m_comment, "medias");
    if (m_options.kind == CommentKind::Post && medias.is_array()) {
        const Json* advert = nullptr;
        // Runs to the end without stopping, so that it picks the last advert, the same one that
        // media() shows.
        for (const Json& m : medias)
            if (CardFields::integer(m, "type") == 3)
                advert = &m;
        if (advert) {
            Json item = Json::object();
            // A missing key is stored as null through at(), so the item has both keys in any case.
            item["url_str"] = at(*advert, "ads_url");
            item["redirect_type"] = at(*advert, "redirect_type");
            Utils::openRoute(this, item);
            return;
        }
    }
    if (m_options.onReply)
        m_options.onReply(CommentRules::replyHint(*m_comment, m_options.kind),
                          CommentRules::idText(*m_comment, m_options.kind));
}

void CommentItem::tapMore() {
    if (!leaveAllowed())
        return;
    // Hands over the shared pointer, not a copy, so the receiver works on the same comment as this
    // item.
    if (m_options.onMore)
        m_options.onMore(m_comment, m_options.id);
}

// Does not rebuild: call it before setComment(), or the tiles keep their old size. A value above
// zero also stops resizeEvent() from following the item's own width.
void CommentItem::setMediaWidth(double width) {
    m_options.mediaWidth = width;
}

double CommentItem::mediaWidth() const {
    if (m_options.mediaWidth > 0)
        return m_options.mediaWidth;
    // Under the name, beside nothing: the body's width.
    return std::max(0, width() - wi(46));
}

// During construction the item does not yet have its final width, so media built then are made
// again here. A rebuild changes the height and may bring another resize; testing the width alone,
// and against the width last built for, keeps that from going round in a loop. Items without media
// need no rebuild, as their text wraps by itself.
void CommentItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An item its host does not size the media for follows its own width.
    if (m_options.mediaWidth <= 0 && event->size().width() != event->oldSize().width() &&
        std::abs(mediaWidth() - m_builtMediaWidth) >= 1 && m_hasMedia)
        rebuild();
}
