#include "mine/mine_page.h"

#include "api/home_api.h"
#include "api/user_api.h"
#include "lists/easy_pull_refresh.h"
#include "overlays/local_png.h"
#include "overlays/status_stack.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using DesktopExtension::w;

namespace {

/// The tab's content: its sections in a column over the top picture.
class MineContent : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const QString top = QStringLiteral("ov_mine_topbg");
        if (LocalPNG::sourceSize(top).isEmpty())
            return;
        const double width = StyleTheme::contentWidth() + w(26);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        LocalPNG::draw(
            painter, QRectF(0, 0, std::max<double>(width, this->width()), width * 150 / 375), top);
    }
};

} // namespace

MinePage::MinePage(bool isCurrent, QWidget* parent)
    : QWidget(parent), m_isCurrent(isCurrent), m_margin(w(100)) {
    const auto entry = [](const char* icon, const char* key, const char* route) {
        return MenuEntry{QString::fromLatin1(icon), Utils::txt(QString::fromLatin1(key)),
                         QString::fromLatin1(route)};
    };
    m_menu = {
        entry("ov_mine_blogger", "grsp", "/minebloggerpage"),
        entry("ov_mine_collect", "wdsc", "/minecollectpage"),
        entry("ov_mine_focus", "wdgz", "/minefollowpage"),
        entry("ov_mine_subscribe", "wddy", "/minesubscribepage"),
        entry("ov_mine_contact", "zuxkf", "/mineservicepage"),
        entry("ov_mine_comment", "plhf", "/minerepliedcomments_page"),
        entry("ov_mine_problems", "chjwt", "/minenorquestionpage"),
        entry("ov_mine_share", "fenxag", "/minesharepage"),
        entry("ov_mine_post", "wdtg", "/minecontributionpage"),
        entry("ov_mine_income", "gfsy", "/minecontributionincomepage"),
    };

    m_status = new StatusStack(this);
    m_status->setStatus(StatusStack::Status::Loading);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(m_scroll);
    m_refresh = new EasyPullRefresh(
        m_scroll,
        {.onRefresh = [this](std::function<void(bool ok)> done) { getData(std::move(done)); }});
    m_status->setContent(m_refresh);

    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        m_margin = w(100);
        setState();
    });
    m_bus = UtilEventbus::instance().on(this, [this](const EventbusClass& event) {
        const QString name = event.name();
        if (name == QLatin1String("login") || name == QLatin1String("logout") ||
            name == QLatin1String("unread"))
            setState();
    });
    getData();
}

MinePage::~MinePage() {
    m_bus.cancel();
}

void MinePage::getData(std::function<void(bool ok)> done) {
    reqUserInfo(this, [this, done = std::move(done)](std::optional<ResponseModel<UserModel>> user) {
        const bool ok = user.has_value();
        reqSystemNotice(this, [this, done, ok](std::optional<ResponseModel<SysNoticeModel>>) {
            m_loading = false;
            build();
            if (done)
                done(ok);
        });
    });
}

void MinePage::setState() {
    if (!m_loading)
        m_rebuild.request();
}

void MinePage::open(const QString& route) {
    Utils::hooks().jumpRoute(this, route);
}

QString MinePage::badgeText(qint64 unread) {
    if (unread == 0)
        return {};
    return unread >= 99 ? QStringLiteral("99+") : QString::number(unread);
}

std::vector<Json> MinePage::smallAdverts(const Json& navigation) {
    std::vector<Json> list;
    if (!navigation.is_object())
        return list;
    for (const char* key : {"ad2", "ad1"}) {
        const auto it = navigation.find(key);
        if (it != navigation.end() && it->is_object())
            list.push_back(*it);
    }
    return list;
}

void MinePage::build() {
    m_rebuild.cancel();
    ++m_builds;
    const UserModel user = BaseStore::instance().user().value_or(UserModel());
    const Json userMap = user.toJson();
    const Json navigation = user.navigation ? user.navigation->toJson() : Json();

    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* content = new MineContent;
    content->setObjectName(QStringLiteral("mineContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, DesktopExtension::wi(20), 0, 0);
    column->setSpacing(0);
    column->addWidget(headWidget(user, userMap));
    column->addSpacing(DesktopExtension::wi(20));
    column->addWidget(vipBanner(), 0, Qt::AlignHCenter);

    // The panel holding the adverts, the cards and the menu.
    auto* panel =
        new RoundedBox(QColor::fromRgba(StyleTheme::gray245Color), RoundedBox::Corners::top(w(10)));
    panel->setObjectName(QStringLiteral("minePanel"));
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->setContentsMargins(0, DesktopExtension::wi(15), 0, 0);
    inPanel->setSpacing(0);
    inPanel->addWidget(centerWidget(navigation));
    inPanel->addSpacing(DesktopExtension::wi(15));
    inPanel->addWidget(individualWidget(user));
    inPanel->addWidget(footerWidget(user));
    auto* panelRow = new QHBoxLayout;
    panelRow->setContentsMargins(DesktopExtension::wi(13), DesktopExtension::wi(15),
                                 DesktopExtension::wi(13), 0);
    panelRow->addWidget(panel);
    column->addLayout(panelRow);
    column->addStretch(1);

    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_status->setStatus(StatusStack::Status::Content);
}
