/*
 * Draws a column with a publish card above a list of contact groups, and redraws it whole when its
 * data or scale changes. The constructor builds once with the groups still loading, then requests
 * them; the reply, a new window scale and the "rightBanner" event all go through setState(), which
 * asks the rebuild queue for a build(). build() takes a fresh copy of the stored user and makes
 * the content anew, so state that must survive lives in members such as m_groups and m_loading,
 * not in the widgets. publish() acts on that same user copy.
 */
#include "shell/right_module_ui.h"

#include "api/home_api.h"
#include "cards/card_fields.h"
#include "overlays/dialogs.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "overlays/login_gate.h"
#include "overlays/toasts.h"
#include "routing/go_split_routers.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/elided_label.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

constexpr QRgb kInputBorder = 0xFFC9CAD0;

// Elides instead of wrapping, so a long name or description cannot make a contact row outgrow its
// fixed height.
ElidedLabel* lineLabel(const QString& text, const TextStyle& style) {
    auto* label = new ElidedLabel(text);
    label->setTextStyle(style);
    return label;
}

PillButton* redPill(const QString& text, double width, double height, double radius) {
    auto* pill = new PillButton(
        text, QColor::fromRgba(StyleTheme::red246Color),
        StyleTheme::font(
            {.size = 10, .color = QColor::fromRgba(StyleTheme::whiteColor), .weight = 600}));
    pill->setMetrics(w(height), 0, w(radius));
    pill->setFixedSize(px(w(width)), px(w(height)));
    // The tap belongs to the card or the row the pill stands on.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    return pill;
}

} // namespace

RightModuleUI::RightModuleUI(const QColor& background, bool isCommunity, QWidget* parent)
    : QWidget(parent), m_background(background), m_isCommunity(isCommunity) {
    setFixedWidth(px(StyleTheme::rightWidth()));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_background);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(m_scroll);
    // The viewport is left unfilled so that the column's own background shows through it.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    layout->addWidget(m_scroll);

    // 320 units wide, drawn in design units: a new window size draws the column again from the
    // groups it holds.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        setFixedWidth(px(StyleTheme::rightWidth()));
        setState();
    });
    m_subscription = UtilEventbus::instance().on(this, [this](const EventbusClass& event) {
        if (event.name() == QLatin1String("rightBanner"))
            setState();
    });
    // Built before the reply so that the publish card is there at once; contactGroups() gives an
    // empty widget meanwhile.
    build();
    loadContacts();
}

RightModuleUI::~RightModuleUI() {
    // The handler captures this, so it is cut off before the members it uses are destroyed.
    m_subscription.cancel();
}

// Ends the loading state on success and on failure alike. A failed or missing reply leaves
// m_groups as the empty array it started as, so the rebuild shows the no-data view.
void RightModuleUI::loadContacts() {
    reqContactList(this, [this](std::optional<ResponseModel<Json>> reply) {
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
        } else {
            const Json& data = reply->data;
            const Json* list = nullptr;
            // Each level is checked before it is indexed, because operator[] on a const Json must
            // not be given a missing key.
            if (data.is_object() && data.contains("office_contact") &&
                data["office_contact"].is_object() && data["office_contact"].contains("data"))
                list = &data["office_contact"]["data"];
            // Anything but an array becomes an empty list, which lets contactGroups() loop over
            // m_groups without checking its kind.
            m_groups = list && list->is_array() ? *list : Json::array();
        }
        m_loading = false;
        setState();
    });
}

void RightModuleUI::setState() {
    m_rebuild.request();
}

void RightModuleUI::build() {
    // This build already takes in the newest state, so a request still waiting would only repeat
    // it.
    m_rebuild.cancel();
    m_user = BaseStore::instance().user();

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    const int side = px(w(13));
    column->setContentsMargins(side, 0, side, 0);
    column->setSpacing(0);
    column->addSpacing(px(w(15)));
    column->addWidget(publishCard());
    column->addSpacing(px(w(20)));
    column->addWidget(contactGroups());
    column->addStretch(1);
    // The old content goes with its replacement.
    m_scroll->setWidget(content);
    emit built();
}

// The whole card is one tap target: the input box, the picture and video icons and the pill get no
// handler of their own here.
QWidget* RightModuleUI::publishCard() {
    auto* card = new TapBox([this] { publish(); });
    card->setObjectName(QStringLiteral("rightPublishCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(w(8)));
    column->addWidget(Utils::plainLabel(
        Utils::txt(m_isCommunity ? QStringLiteral("wyft") : QStringLiteral("tgzq")),
        StyleTheme::font_black_31_12_medium));

    auto* input =
        new RoundedBox(QColor::fromRgba(StyleTheme::whiteColor), RoundedBox::Corners::all(w(3)));
    input->setBorder(QColor::fromRgba(kInputBorder), w(1));
    input->setFixedHeight(px(w(115)));
    column->addWidget(input);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(w(5)));
    row->addWidget(new LocalPNG(QStringLiteral("ov_mine_imgpicker"), w(19), w(16)));
    row->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("tp")), StyleTheme::font_gray_102_12));
    row->addSpacing(px(w(10)));
    row->addWidget(new LocalPNG(QStringLiteral("ov_mine_videopicker"), w(19), w(16)));
    row->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("sping")), StyleTheme::font_gray_102_12));
    row->addStretch(1);
    row->addWidget(redPill(Utils::txt(QStringLiteral("fb")), 55, 21, 3));
    column->addLayout(row);
    return card;
}

QWidget* RightModuleUI::contactGroups() {
    // A plain widget rather than the no-data view, which would claim an empty answer before one
    // has come. build() needs a widget to add in either case.
    if (m_loading)
        return new QWidget;
    if (m_groups.empty()) {
        QWidget* empty = LoadStatus::noData();
        empty->setObjectName(QStringLiteral("rightNoData"));
        return empty;
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("rightContacts"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Json& group : m_groups) {
        column->addWidget(Utils::plainLabel(CardFields::string(group, "name"),
                                            StyleTheme::font_black_31_12_medium));
        column->addSpacing(px(w(4)));
        QLabel* description =
            Utils::plainLabel(CardFields::string(group, "decs"), StyleTheme::font_black_31_10);
        description->setWordWrap(true);
        column->addWidget(description);
        column->addSpacing(px(w(8)));

        auto* panel = new RoundedBox(QColor::fromRgba(StyleTheme::whiteColor),
                                     RoundedBox::Corners::all(w(3)));
        panel->setShadow(QColor::fromRgba(StyleTheme::gray230Color), w(1));
        auto* rows = new QVBoxLayout(panel);
        const int pad = px(w(10));
        rows->setContentsMargins(pad, pad, pad, pad);
        rows->setSpacing(px(w(10)));
        // value() may be called on an object only, hence the test first. A missing "list" gives an
        // empty array, and one of another kind is caught by is_array() below; in both cases the
        // panel is still drawn, with its padding and no rows.
        const Json list = group.is_object() ? group.value("list", Json::array()) : Json::array();
        if (list.is_array()) {
            for (const Json& contact : list)
                rows->addWidget(contactRow(contact));
        }
        column->addWidget(panel);
        column->addSpacing(px(w(20)));
    }
    return box;
}

QWidget* RightModuleUI::contactRow(const Json& contact) {
    const QString url = CardFields::string(contact, "url");
    auto* row = new TapBox([url] { Utils::openURL(url); });
    row->setObjectName(QStringLiteral("rightContact"));
    row->setFixedHeight(px(w(36)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(w(8)));
    const bool telegram = CardFields::string(contact, "type") == QLatin1String("Telegram");
    auto* icon = new LocalPNG(
        telegram ? QStringLiteral("ov_mine_tg") : QStringLiteral("ov_mine_potato"), w(36), w(36));
    icon->setObjectName(QStringLiteral("rightContactIcon"));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addStretch(1);
    texts->addWidget(
        lineLabel(CardFields::string(contact, "name"), StyleTheme::font_black_31_12_medium));
    texts->addWidget(lineLabel(CardFields::string(contact, "decs"), StyleTheme::font_gray_153_10));
    texts->addStretch(1);
    // The texts take the width left by the icon and the pill, so a long line is elided and does
    // not push the pill out.
    layout->addLayout(texts, 1);
    layout->addWidget(redPill(Utils::txt(QStringLiteral("ljjr")), 60, 21, 12.5));
    return row;
}

// The order matters: the login test comes first for both kinds of column, and a community column
// then opens its page without looking at create_content.
void RightModuleUI::publish() {
    if (m_user && m_user->username.isEmpty()) {
        loginRequiredDialog(this);
        return;
    }
    if (m_isCommunity) {
        GoSplitRouters::prepJumpRoute(this, QStringLiteral("/communitypostpage"));
        return;
    }
    // With no stored user, or one without create_content, a default CreateContentModel stands in,
    // so allow and msg below can be read in each case.
    const CreateContentModel create =
        m_user && m_user->create_content ? *m_user->create_content : CreateContentModel();
    if (create.allow == 1) {
        GoSplitRouters::prepJumpRoute(this, QStringLiteral("/homeeditorpage"));
        return;
    }
    Utils::showText(create.msg, {.time = 2});
}
