// The sections of the mine tab, top to bottom.
#include "cards/utils_views.h"
#include "images/netimage_tool.h"
#include "mine/mine_page.h"
#include "overlays/local_png.h"
#include "overlays/login_gate.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

/// A tap area whose look is a picture stretched over it.
class PictureTap : public TapBox {
public:
    PictureTap(const QString& picture, std::function<void()> onTap)
        : TapBox(std::move(onTap)), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage image = LocalPNG::image(m_picture);
        if (image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(LocalPNG::fitRect(image.size(), rect(), BoxFit::Cover), image);
    }

private:
    QString m_picture;
};

/// The red circle with the number of unread replies.
class UnreadBadge : public QLabel {
public:
    explicit UnreadBadge(const QString& text) : QLabel(text) {
        setAlignment(Qt::AlignCenter);
        setTextFormat(Qt::PlainText);
        StyleTheme::font_white_255_9->applyTo(this);
        setFixedSize(wi(18), wi(18));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(StyleTheme::red246Color));
        painter.drawEllipse(rect());
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

QWidget* MinePage::headWidget(const UserModel& user, const Json& userMap) {
    auto* head = new TapBox([this] { open(QStringLiteral("/minesetpage")); });
    head->setObjectName(QStringLiteral("mineHead"));
    head->setFixedHeight(wi(60));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(int(m_margin), 0, int(m_margin), 0);
    row->setSpacing(0);
    row->addWidget(Utils::userThumbWidget(this, userMap, 60));
    row->addSpacing(wi(10));

    auto* lines = new QVBoxLayout;
    lines->setSpacing(wi(4));
    lines->addStretch(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    auto* nickname =
        Utils::plainLabel(user.nickname, Utils::styleOf(16, StyleTheme::black31Color, 700));
    nickname->setObjectName(QStringLiteral("mineNickname"));
    nameRow->addWidget(nickname);
    if (!user.vip_bg.isEmpty()) {
        QWidget* badge = Utils::memberVip(user.vip_bg, QMargins(wi(5), 0, 0, 0));
        badge->setObjectName(QStringLiteral("mineVipBadge"));
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    auto* uid = Utils::plainLabel(QStringLiteral("ID：") + QString::number(user.uid),
                                  StyleTheme::font_gray_153_11);
    uid->setObjectName(QStringLiteral("mineUid"));
    lines->addWidget(uid);
    if (user.auth_status == 1) {
        auto* auth = new QWidget;
        auth->setObjectName(QStringLiteral("mineAuth"));
        auto* authRow = new QHBoxLayout(auth);
        authRow->setContentsMargins(0, 0, 0, 0);
        authRow->setSpacing(wi(3));
        authRow->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("rzbz")),
                                             Utils::styleOf(11, StyleTheme::red246Color)));
        auto* mark =
            Utils::plainLabel(QStringLiteral("✔"), Utils::styleOf(9, StyleTheme::whiteColor));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(wi(12), wi(12));
        mark->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                                .arg(StyleTheme::css(StyleTheme::red246Color))
                                .arg(wi(12) / 2));
        authRow->addWidget(mark);
        authRow->addStretch(1);
        lines->addWidget(auth);
    }
    lines->addStretch(1);
    row->addLayout(lines, 1);

    if (user.username.isEmpty()) {
        auto* login = new TapBox([this] { open(QStringLiteral("/mineloginpage")); });
        login->setObjectName(QStringLiteral("mineLoginLink"));
        auto* loginRow = new QHBoxLayout(login);
        loginRow->setContentsMargins(0, 0, 0, 0);
        loginRow->addWidget(
            Utils::plainLabel(Utils::txt(QStringLiteral("ljdl")), StyleTheme::font_gray_153_13));
        row->addWidget(login);
        row->addSpacing(wi(10));
    }
    row->addWidget(new LocalPNG(QStringLiteral("ov_mine_arrow"), w(12), w(16)));
    return head;
}

QWidget* MinePage::vipBanner() {
    const double width = StyleTheme::contentWidth() - 2 * m_margin;
    auto* banner = new PictureTap(QStringLiteral("ov_mine_vip_bg"),
                                  [this] { open(QStringLiteral("/minevipcenterpage")); });
    banner->setObjectName(QStringLiteral("mineVipBanner"));
    banner->setFixedSize(int(width), int(width * 55 / 350));
    return banner;
}

QWidget* MinePage::centerWidget(const Json& navigation) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("mineAdverts"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(int(m_margin - w(13)), 0, int(m_margin - w(13)), 0);
    column->setSpacing(0);
    // As wide as the cards and the menu below it.
    block->setFixedWidth(int(StyleTheme::contentWidth() - 2 * m_margin + 2 * (m_margin - w(13))));
    const std::vector<Json> small = smallAdverts(navigation);
    if (small.empty())
        return block;
    const auto advert = [this](const Json& item, double height, const char* name) {
        auto* tap = new TapBox([this, item] { Utils::openRoute(this, item); });
        tap->setObjectName(QString::fromLatin1(name));
        tap->setFixedHeight(int(height));
        auto* inside = new QVBoxLayout(tap);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(new NetImageTool(Utils::getPICURL(item), 0, height, BoxFit::Cover, w(5)));
        return tap;
    };
    const auto big = navigation.find("ad_big");
    if (big != navigation.end() && big->is_object()) {
        column->addSpacing(wi(15));
        column->addWidget(advert(*big, w(55), "mineAdBig"));
        column->addSpacing(wi(15));
    }
    const double width = StyleTheme::contentWidth() - 2 * m_margin;
    auto* row = new QHBoxLayout;
    row->setSpacing(wi(10));
    // As `smallAdverts` orders them: "ad2" first when present.
    const bool hasAd2 = navigation.contains("ad2") && navigation["ad2"].is_object();
    for (std::size_t i = 0; i < small.size(); ++i)
        row->addWidget(
            advert(small[i], (width / 2) * 55 / 175, i == 0 && hasAd2 ? "mineAd2" : "mineAd1"), 1);
    column->addLayout(row);
    return block;
}

QWidget* MinePage::card(const QString& background, const QString& title, const QString& line,
                        const QString& name, std::function<void()> onTap) {
    auto* card = new PictureTap(background, std::move(onTap));
    card->setObjectName(name);
    const double width = (StyleTheme::contentWidth() - 2 * m_margin - w(10)) / 2;
    card->setFixedSize(int(width), int(width * 125 / 340));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(wi(15), 0, wi(15), 0);
    column->setSpacing(wi(4));
    column->addStretch(1);
    column->addWidget(Utils::plainLabel(title, Utils::styleOf(15, StyleTheme::black31Color, 600)));
    auto* value = Utils::plainLabel(line, StyleTheme::font_gray_102_12);
    value->setObjectName(name + QStringLiteral("Line"));
    column->addWidget(value);
    column->addStretch(1);
    return card;
}

QWidget* MinePage::individualWidget(const UserModel& user) {
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(int(m_margin - w(13)), 0, int(m_margin - w(13)), 0);
    row->setSpacing(wi(10));
    row->addWidget(card(
        QStringLiteral("ov_mine_coin_bg"), Utils::txt(QStringLiteral("jinbcz")),
        Utils::txt(QStringLiteral("jinbye")) + QLatin1Char(' ') + QString::number(user.money),
        QStringLiteral("mineCoinCard"), [this] { open(QStringLiteral("/minegoldcenterpage")); }));
    row->addWidget(card(QStringLiteral("ov_mine_socity_bg"), Utils::txt(QStringLiteral("wdshequ")),
                        Utils::txt(QStringLiteral("dyuersu")) + QLatin1Char(' ') +
                            QString::number(user.post_club_number_num),
                        QStringLiteral("mineCommunityCard"), [this] {
                            const auto& held = BaseStore::instance().user();
                            if (!held || held->username.isEmpty())
                                loginRequiredDialog(this);
                            else
                                open(QStringLiteral("/minecommunitypage"));
                        }));
    row->addStretch(1);
    return cards;
}

QWidget* MinePage::footerWidget(const UserModel& user) {
    const double width = StyleTheme::contentWidth() - 2 * m_margin;
    auto* outer = new QWidget;
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(int(m_margin - w(13)), wi(15), 0, wi(7));
    auto* panel = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(10)));
    panel->setObjectName(QStringLiteral("mineMenu"));
    panel->setFixedWidth(int(width));
    outerLayout->addWidget(panel);
    outerLayout->addStretch(1);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    grid->setSpacing(wi(20));
    const double cellWidth = (width - 2 * w(13) - 4 * w(20)) / 5;
    for (std::size_t i = 0; i < m_menu.size(); ++i) {
        const MenuEntry& entry = m_menu[i];
        auto* cell = new TapBox([this, route = entry.route] { open(route); });
        cell->setObjectName(QStringLiteral("mineMenu") + entry.route);
        cell->setFixedSize(int(cellWidth), int(cellWidth / 0.9));
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(wi(10));
        column->addStretch(1);
        column->addWidget(new LocalPNG(entry.icon, w(32), w(32)), 0, Qt::AlignHCenter);
        auto* title = Utils::plainLabel(entry.title, StyleTheme::font_black_31_14);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addStretch(1);
        if (entry.icon == QLatin1String("ov_mine_comment")) {
            const QString text = badgeText(user.unread_reply);
            if (!text.isEmpty()) {
                auto* badge = new UnreadBadge(text);
                badge->setObjectName(QStringLiteral("mineUnreadBadge"));
                badge->setParent(cell);
                badge->move(cell->width() - wi(5) - badge->width(), 0);
                badge->raise();
            }
        }
        grid->addWidget(cell, int(i / 5), int(i % 5));
    }
    return outer;
}
