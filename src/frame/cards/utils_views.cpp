/*
 * Builds small ready-made widgets for screens: carousels, avatars, VIP badges, title bars, the
 * search header and text with tappable links. The functions do not depend on one another; each
 * creates a new widget and returns it for the caller to place. Taps on the header and on links
 * leave through Utils::openURL() or the route hook.
 */
#include "cards/utils_views.h"

#include "cards/card_picture.h"
#include "cards/content_spans.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

// HexRgb writes "#rrggbb" and drops the alpha, so a translucent colour would come out opaque.
QString cssColor(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// A picture from the network drawn at a fixed size (the VIP badge).
class PictureBox : public QWidget {
public:
    PictureBox(const QString& url, QWidget* parent = nullptr) : QWidget(parent), m_url(url) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const CardPicture::ForWidget pictures(this);
        // Leaves out the contents margins, so the insets set by memberVip() stay blank around the
        // picture.
        QRectF box = contentsRect();
        CardPicture::paint(p, box, m_url, 0);
    }

private:
    QString m_url;
};

} // namespace

namespace Utils {

BannerSwiper* bannerSwiper(const Json& items, double radius, double ratio, double width) {
    // The plain carousel is built with autoplay on; only the scaled one lets the caller choose.
    return new BannerSwiper(BannerSwiper::Mode::Plain, items, true, radius, ratio, width);
}

BannerSwiper* bannerScaleSwiper(bool autoplay, const Json& items, double ratio, double width) {
    return new BannerSwiper(BannerSwiper::Mode::Scaled, items, autoplay, 0, ratio, width);
}

UserThumb* userThumbWidget(QWidget* context, const Json& user, int bsize, UserThumb::Decide fn) {
    return new UserThumb(user, bsize, std::move(fn), context);
}

// The returned widget has no parent, so the caller must place or delete it. An empty address still
// gives a widget, of size 0 x 0, so the result can go into a layout without a null check.
QWidget* memberVip(const QString& url, const QMargins& insets) {
    if (url.isEmpty()) {
        auto* empty = new QWidget;
        empty->setFixedSize(0, 0);
        return empty;
    }
    auto* box = new PictureBox(url);
    box->setContentsMargins(insets);
    // The insets are added unscaled to the scaled badge size: a left inset of 5 widens the box by
    // 5 pixels, not by wi(5).
    box->setFixedSize(wi(38) + insets.left() + insets.right(),
                      wi(13) + insets.top() + insets.bottom());
    return box;
}

QWidget* createNav(QWidget* leading, const QString& title) {
    auto* nav = new QWidget;
    auto* column = new QVBoxLayout(nav);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(qRound(StyleTheme::topHeight()));
    auto* bar = new QWidget(nav);
    bar->setFixedHeight(wi(44));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(wi(13), 0, wi(13), 0);
    row->setSpacing(0);
    // `leading` may be null; otherwise the layout makes it a child of the bar, which then owns it.
    if (leading)
        row->addWidget(leading);
    auto* label = new QLabel(title, bar);
    label->setTextFormat(Qt::PlainText);
    StyleTheme::nav_title_font->applyTo(label);
    // The stretch gives the title all the width that the fixed parts leave.
    row->addWidget(label, 1);
    row->addSpacing(wi(10));
    auto* end = new QWidget(bar);
    end->setFixedSize(wi(20), wi(20));
    row->addWidget(end);
    column->addWidget(bar);
    return nav;
}

QWidget* navModuleUI(QWidget* context) {
    const auto& config = BaseStore::instance().config();
    // Either level of the configuration may be absent, which leaves the address empty. The tap
    // captures this value, so a header already built keeps its address when the configuration
    // changes.
    const QString www = config && config->config ? config->config->forever_www : QString();
    auto* header = new QWidget(context);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, wi(10), 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(wi(13), 0, wi(13), 0);
    row->setSpacing(0);
    auto* site = new TapBox([www] { Utils::openURL(www); }, header);
    auto* siteRow = new QHBoxLayout(site);
    siteRow->setContentsMargins(0, 0, wi(13), 0);
    auto* name = new QLabel(QStringLiteral("Orvane"), site);
    name->setTextFormat(Qt::PlainText);
    StyleTheme::font_black_31_16_bold.now().applyTo(name);
    siteRow->addWidget(name);
    site->setCursor(Qt::PointingHandCursor);
    row->addWidget(site);
    auto* search = new TapBox(
        [header] { Utils::hooks().jumpRoute(header, QStringLiteral("/homesearchpage")); }, header);
    search->setObjectName(QStringLiteral("navSearch"));
    // A QWidget subclass does not draw a style sheet background by itself without this attribute.
    // The "#navSearch" selector keeps the rule off the hint label inside.
    search->setAttribute(Qt::WA_StyledBackground);
    search->setStyleSheet(QStringLiteral("#navSearch{background:%1;border-radius:%2px;}")
                              .arg(cssColor(QColor::fromRgba(StyleTheme::gray242Color)))
                              .arg(wi(15)));
    search->setFixedHeight(wi(30));
    search->setCursor(Qt::PointingHandCursor);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(wi(14), 0, wi(14), 0);
    auto* hint = new QLabel(Utils::txt(QStringLiteral("srsgjz")), search);
    hint->setTextFormat(Qt::PlainText);
    StyleTheme::font_gray_153_12.now().applyTo(hint);
    hint->setStyleSheet(QStringLiteral("background:transparent;"));
    searchRow->addWidget(hint);
    searchRow->addStretch();
    row->addWidget(search, 1);
    column->addLayout(row);
    return header;
}

QLabel* getContentSpan(const QString& text, const ContentSpanOptions& options) {
    const TextStyle style = options.style ? *options.style : StyleTheme::font_black_31_14.get();
    // Links start from the text's style and differ in size and colour; a given lightStyle replaces
    // the whole result, not just those two.
    TextStyle light = style;
    light.fontSize = DesktopExtension::sp(14);
    light.color = QColor::fromRgba(StyleTheme::blue25Color);
    if (options.lightStyle)
        light = *options.lightStyle;
    const QList<ContentSpan> spans = contentSpans(text);
    const QString html =
        contentSpanMarkup(spans, options.isCopy ? QString() : options.extraSpan, style, light);
    // Holds the link spans alone, in text order. The click handler looks an address up by its
    // position here, so the numbers in the markup's "span:" references must count the links in the
    // same way.
    QStringList links;
    for (const ContentSpan& span : spans) {
        if (span.link)
            links << span.text;
    }
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<div style=\"line-height:150%;\">") + html +
                   QStringLiteral("</div>"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With this on, QLabel would open the reference itself and linkActivated would not be emitted.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(options.isCopy
                                       ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       : Qt::LinksAccessibleByMouse);
    if (options.isCopy)
        label->setContextMenuPolicy(Qt::DefaultContextMenu);
    label->setProperty("spanLinks", links);
    // mid(5) skips "span:", so "span:2" opens the third link. Another prefix, a part that is no
    // number or an index outside the list does nothing. The list is captured by value because the
    // local one ends with this function.
    QObject::connect(label, &QLabel::linkActivated, label, [links](const QString& href) {
        bool ok = false;
        const int index = href.mid(5).toInt(&ok);
        if (href.startsWith(QLatin1String("span:")) && ok && index >= 0 && index < links.size())
            Utils::openURL(links.at(index));
    });
    return label;
}

} // namespace Utils
