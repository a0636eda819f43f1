/*
 * Keeps the band above a feed's cards in step with the parts the feed hands in. setParts() empties
 * the column, holds on to a carousel or topic strip that may stay, lets the rest go and lays out
 * banner, topics and tip in that order. extent() then gives the height of the result. Taps on a
 * topic or on the tip leave through GoSplitRouters, with a route fixed when the widget was made.
 */
#include "community/community_feed_header.h"

#include "cards/banner_swiper.h"
#include "cards/card_fields.h"
#include "images/netimage_tool.h"
#include "overlays/local_png.h"
#include "routing/go_split_routers.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"
#include "widgets/screen_kit.h"
#include "widgets/sideways_scroll_area.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kTipColor = StyleTheme::orange218Color;
constexpr double kTopicStripHeight = 50;
constexpr double kTopicThumb = 45;
constexpr double kTipHeight = 30;

// The rule tip paints its own ground: a filled palette gives way to the sheets of the screens
// around it.
class RuleTip : public TapBox {
public:
    // Qt then leaves the background uncleared before a paint, so paintEvent() has to fill the
    // whole rect itself.
    RuleTip() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(StyleTheme::red252Color));
    }
};

} // namespace

CommunityFeedHeader::CommunityFeedHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void CommunityFeedHeader::setParts(Parts parts) {
    // Only a filled array counts: null, an object or [] gives no strip.
    const bool hasTopics = parts.topics.is_array() && !parts.topics.empty();
    // The same topics at the same scale keep their strip, and with it where it was scrolled to.
    QWidget* keptTopics = hasTopics && m_topicStrip && parts.topics == m_topicsShown &&
                                  m_topicStrip->maximumHeight() == wi(kTopicStripHeight)
                              ? m_topicStrip.data()
                              : nullptr;
    QLayout* column = layout();
    // takeAt() hands over the layout item but not its widget: the item is deleted here, while the
    // widget stays a child of the header until it is kept or let go below.
    while (QLayoutItem* item = column->takeAt(0)) {
        QWidget* part = item->widget();
        delete item;
        // Later: the part may be the one whose tap led here.
        if (part && part != parts.banner && part != keptTopics) {
            part->hide();
            part->deleteLater();
        }
    }
    m_banner = parts.banner;
    if (m_banner) {
        m_banner->setObjectName(QStringLiteral("feedBanner"));
        m_banner->setParent(this);
        // The stretch and alignment arguments belong to QBoxLayout, hence the cast; the
        // constructor installs a QVBoxLayout, which makes it valid.
        static_cast<QVBoxLayout*>(column)->addWidget(m_banner, 0, Qt::AlignHCenter);
    }
    // With no topics both fields are cleared, so a later list never matches a strip that is going
    // away.
    m_topicStrip = hasTopics ? (keptTopics ? keptTopics : topicStrip(parts.topics)) : nullptr;
    m_topicsShown = hasTopics ? parts.topics : Json::array();
    if (m_topicStrip)
        column->addWidget(m_topicStrip);
    if (parts.ruleTip)
        column->addWidget(ruleTip());
    // Shown now, not on the layout's later call: the header is measured with them at once.
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* part = column->itemAt(i)->widget())
            part->show();
}

int CommunityFeedHeader::extent() const {
    // Hidden parts do not count in the size hint, which is why setParts() shows them before it
    // returns.
    return layout()->count() == 0 ? 0 : layout()->sizeHint().height();
}

QString CommunityFeedHeader::topicRoute(const Json& topic) {
    // A topic with id 7 gives /communitytopicdetailpage/7.
    return QStringLiteral("/communitytopicdetailpage/") + Utils::jsonText(topic, "id");
}

QWidget* CommunityFeedHeader::topicStrip(const Json& topics) {
    auto* strip = new SidewaysScrollArea;
    // The row keeps the width its items need instead of being fitted to the viewport, so a long
    // one can be scrolled.
    strip->setWidgetResizable(false);
    strip->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    strip->setObjectName(QStringLiteral("feedTopics"));
    strip->setFixedHeight(wi(kTopicStripHeight));
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wi(15));
    for (const Json& topic : topics)
        layout->addWidget(topicItem(topic));
    row->setFixedHeight(wi(kTopicStripHeight));
    // The strip does not size the row, so the row has to take the width of the items just added by
    // itself.
    row->adjustSize();
    strip->setRow(row);
    return strip;
}

QWidget* CommunityFeedHeader::topicItem(const Json& topic) {
    const QString route = topicRoute(topic);
    auto* item = new TapBox;
    item->setObjectName(QStringLiteral("feedTopic"));
    item->setCursor(Qt::PointingHandCursor);
    QPointer<TapBox> self(item);
    // The tap holds the route as text and the item through a QPointer, so it reads neither the
    // topic list, which may have been replaced by then, nor an item already gone.
    item->setOnTap([self, route] {
        if (self)
            GoSplitRouters::prepJumpRoute(self, route);
    });
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(wi(8));
    row->addWidget(new NetImageTool(CardFields::string(topic, "thumb"), w(kTopicThumb),
                                    w(kTopicThumb), BoxFit::Cover, w(5)));
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(wi(2));
    // Equal stretches above and below keep the two lines centred beside the thumb.
    texts->addStretch(1);
    texts->addWidget(Utils::plainLabel(u'#' + CardFields::string(topic, "name"),
                                       StyleTheme::font_black_31_14_medium));
    texts->addWidget(
        Utils::plainLabel(Utils::renderFixedNumber(CardFields::integer(topic, "post_num")) +
                              Utils::txt(QStringLiteral("gdt")),
                          StyleTheme::font_gray_153_12));
    texts->addStretch(1);
    row->addLayout(texts);
    return item;
}

QWidget* CommunityFeedHeader::ruleTip() {
    auto* tip = new RuleTip;
    tip->setObjectName(QStringLiteral("feedRuleTip"));
    tip->setCursor(Qt::PointingHandCursor);
    tip->setFixedHeight(wi(kTipHeight));
    QPointer<TapBox> self(tip);
    tip->setOnTap([self] {
        if (self)
            GoSplitRouters::prepJumpRoute(self, QStringLiteral("/communityrulepage"));
    });
    auto* row = new QHBoxLayout(tip);
    row->setContentsMargins(wi(10), 0, wi(10), 0);
    row->setSpacing(wi(5));
    row->addWidget(new LocalPNG(QStringLiteral("ov_rule_bell"), w(14), w(14)));
    row->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("rule")),
                          StyleTheme::font({.size = 12, .color = QColor::fromRgba(kTipColor)})));
    row->addStretch(1);
    return tip;
}
