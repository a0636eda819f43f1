/*
 * Lays out the right column in two parts: a content widget that is rebuilt from each detail, and a
 * fixed row of floating buttons kept at the bottom by a stretch. The constructor makes the frame
 * and the buttons once, while the detail call empties and refills the content only. Taps go
 * through the stored actions, which are tested at the moment of the tap, so an action left unset
 * does nothing.
 */
#include "home/detail/detail_right_column.h"

#include "cards/card_fields.h"
#include "cards/utils_cards.h"
#include "cards/utils_views.h"
#include "images/netimage_tool.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// A floating round button of the column's bottom row.
TapBox* floatingButton(const QString& icon, std::function<void()> tap) {
    // The picture is a child placed by hand, without a layout, so its geometry has to repeat the
    // button's fixed size.
    auto* button = new TapBox(std::move(tap));
    button->setFixedSize(wi(35), wi(35));
    (new LocalPNG(icon, w(35), w(35), BoxFit::Contain, button))->setGeometry(0, 0, wi(35), wi(35));
    return button;
}

// One advert of the advert row: 0.9 of 160 x 55 units.
TapBox* advertImage(const Json& ad, std::function<void()> tap) {
    // 0.9 x 160 = 144 and 0.9 x 55 = 49.5; box, image and geometry must keep the same pair.
    auto* box = new TapBox(std::move(tap));
    box->setFixedSize(wi(144), wi(49.5));
    (new NetImageTool(Utils::getPICURL(ad), w(144), w(49.5), BoxFit::Cover, 0, box))
        ->setGeometry(0, 0, wi(144), wi(49.5));
    return box;
}

} // namespace

DetailRightColumn::DetailRightColumn(Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_content(new QWidget) {
    setObjectName(QStringLiteral("detailRight"));
    setFixedWidth(wi(320));
    auto* rl = new QVBoxLayout(this);
    rl->setContentsMargins(wi(13), 0, wi(13), wi(10));
    rl->setSpacing(0);
    rl->addWidget(m_content);
    rl->addStretch(1);
    auto* floating = new QHBoxLayout;
    floating->addStretch(1);
    // Capturing `this` is sound because the button becomes a child of the column and is destroyed
    // with it.
    TapBox* share = floatingButton(QStringLiteral("ov_share_info"), [this] {
        if (m_actions.share)
            m_actions.share();
    });
    share->setObjectName(QStringLiteral("shareFloat"));
    floating->addWidget(share);
    floating->addSpacing(wi(25));
    floating->addWidget(floatingButton(QStringLiteral("ov_go_top"), [this] {
        if (m_actions.toTop)
            m_actions.toTop();
    }));
    rl->addLayout(floating);
}

void DetailRightColumn::showDetail(const Json& data, const Json& banner, bool extras) {
    // A widget takes a new layout only when it has none, so the old content must go before the
    // next line; this is what lets the method run again for another detail.
    Utils::clearBox(m_content);
    auto* v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The column less its two side margins: 320 - 2 x 13 = 294 units. It must follow the fixed
    // width and margins set in the constructor.
    const double width = w(320) - 2 * w(13);
    v->addSpacing(wi(10));
    // An empty banner leaves out its spacing too, so no gap remains in its place.
    if (!banner.empty()) {
        v->addWidget(Utils::bannerSwiper(banner, w(3), 3.0 / 7.0, width));
        v->addSpacing(wi(10));
    }
    // Stops after the banner for kinds without extras, even if the data holds a "next" item or
    // adverts.
    if (!extras)
        return;
    const Json& next = CardFields::at(data, "next");
    // The object test also drops a missing or null entry, heading included.
    if (next.is_object()) {
        v->addSpacing(wi(15));
        v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("gwtj")),
                                       StyleTheme::font_black_31_16_bold.get()));
        v->addSpacing(wi(10));
        v->addWidget(Utils::newsModuleUI(m_content, next,
                                         NewsCardOptions{.style = 0, .bottom = 0, .width = width}));
    }
    addAdverts(v, CardFields::at(data, "qun_ad"), CardFields::at(data, "redbag_ad"));
}

void DetailRightColumn::addAdverts(QVBoxLayout* into, const Json& group, const Json& mail) {
    // With neither advert the row is left out together with the space above it.
    if (!group.is_object() && !mail.is_object())
        return;
    into->addSpacing(wi(15));
    auto* ads = new QHBoxLayout;
    // Two adverts need 2 x 144 = 288 of the 294 units, so only about 6 remain for the gap; any
    // layout spacing would eat into that.
    ads->setSpacing(0);
    // One advert stands in the middle; two stand at the ends with the gap between them.
    const bool both = group.is_object() && mail.is_object();
    if (!both)
        ads->addStretch(1);
    // `ad` is a copy, since `group` refers into the caller's detail, which need not live until the
    // tap.
    if (group.is_object())
        ads->addWidget(advertImage(group, [this, ad = group] {
            if (m_actions.groupAdvert)
                m_actions.groupAdvert(ad);
        }));
    if (both)
        ads->addStretch(1);
    if (mail.is_object())
        ads->addWidget(advertImage(mail, [this, ad = mail] {
            if (m_actions.mailAdvert)
                m_actions.mailAdvert(ad);
        }));
    if (!both)
        ads->addStretch(1);
    into->addLayout(ads);
}
