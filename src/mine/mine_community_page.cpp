/*
 * Shows a creator's income, club prices and own posts, the posts in four tabs. onCreate resets the
 * stored filter and requests the user's data; until that succeeds, pageBody returns null and
 * render reports loading. Afterwards pageBody puts a new dashboard over the kept tabs, and render
 * fills its labels from the user in BaseStore. A filter choice is stored first and then announced
 * by an event, on which the tabs reload. Their first pages send counts back through takeCounts,
 * which renames the tabs.
 */
#include "mine/mine_community_page.h"

#include "api/user_api.h"
#include "global/app_global.h"
#include "lists/collapsing_top.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_color_button.h"
#include "mine/mine_community_child_page.h"
#include "overlays/dialogs.h"
#include "page/fail_close.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "store/base_store.h"
#include "store/box_keys.h"
#include "store/eventbus_class.h"
#include "store/util_eventbus.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/gradient_button.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// A title over a value, centred.
QWidget* figure(const QString& title, QLabel* value, const StyleTheme::NamedStyle& titleStyle) {
    // The caller keeps the pointer to the value label and sets its text later; the layout makes
    // the box its parent, so the label goes when the box goes.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(6));
    column->addWidget(Utils::plainLabel(title, titleStyle), 0, Qt::AlignHCenter);
    column->addWidget(value, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

MineCommunityPage::MineCommunityPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineCommunityPage::cState() {
    return new MineCommunityPageState;
}

// The order is shared with tabKeys() and with the counts a tab reports: index 1 is "wait" here,
// "dsh" there and "wait_ct" in the reply. Reordering one of them alone would put counts on the
// wrong titles.
QStringList MineCommunityPageState::tabTypes() {
    return {QStringLiteral("pass"), QStringLiteral("wait"), QStringLiteral("unpass"),
            QStringLiteral("wait_release")};
}

QStringList MineCommunityPageState::tabKeys() {
    return {QStringLiteral("yfb"), QStringLiteral("dsh"), QStringLiteral("wtg"),
            QStringLiteral("tgdhd")};
}

CommunityChildPage* MineCommunityPageState::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data() : nullptr;
}

void MineCommunityPageState::onCreate() {
    // Every visit starts with the free posts.
    if (AppGlobal::settingsBox)
        BoxKeys::isSubscribe.write(*AppGlobal::settingsBox, 0);
    // The titles start without counts; takeCounts() replaces them once a first page has arrived.
    for (const QString& key : tabKeys())
        m_titles << Utils::txt(key);
    setAppTitle({Utils::txt(QStringLiteral("wdshequ"))});
    // The tabs are built only after this request succeeds, so their first loads already see the
    // filter reset above.
    getData();
}

void MineCommunityPageState::getData() {
    reqUserInfo(this, [this](std::optional<ResponseModel<UserModel>> reply) {
        // A missing reply and a status other than 1 take the same way out, the first with an empty
        // message. The loading flag stays set, so no body is built.
        if (!reply || reply->status != 1) {
            Utils::failToastThenClose(this, reply ? reply->msg : QString());
            return;
        }
        // Must be cleared before setState(), because pageBody() and render() both hold back while
        // it is set.
        m_loading = false;
        setState();
    });
}

QWidget* MineCommunityPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    // The reader's figures come first: until then the loading view stands in for the body.
    if (m_loading)
        return nullptr;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QWidget;
    auto* outer = new QVBoxLayout(main);
    outer->setContentsMargins(wi(13), wi(13), wi(13), 0);
    // The tabs and the column are made once and kept at a new scale, with their posts and the
    // contacts the server sent; the dashboard over them is made anew.
    if (!m_nav)
        m_nav = tabs();
    // dashboard() also refills m_values, so render() writes to the labels of the newest body.
    auto* collapsing = new CollapsingTop(dashboard(), m_nav, wi(12));
    // Each tab has its own list view, so all of them are handed over, not just the one in front.
    for (CommunityChildPage* page : m_tabs)
        collapsing->watch(page->listWidget()->listView());
    outer->addWidget(collapsing, 1);
    row->addWidget(main, 1);
    if (!m_column)
        m_column = new RightModuleUI(Qt::white, true);
    row->addWidget(m_column);
    return body;
}

QWidget* MineCommunityPageState::dashboard() {
    // The dashboard scrolls away before the posts of a tab do.
    auto* dashboard = new QWidget;
    auto* column = new QVBoxLayout(dashboard);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(12));

    // The income card.
    auto* card = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(10)));
    card->setShadow(QColor::fromRgba(StyleTheme::shade18Color), w(1));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(wi(10), wi(16), wi(10), wi(16));
    // Labels from an earlier dashboard must not stay in the list, or indexes 0 to 4 would still
    // point at them instead of the new ones.
    m_values.clear();
    // Indexes 0 and 1 are the two incomes in the larger black style; 2 to 4 are the month, quarter
    // and year prices in red.
    for (int i = 0; i < 5; ++i)
        m_values << Utils::plainLabel({}, i < 2 ? StyleTheme::font_black_31_20_semi
                                                : StyleTheme::font_red_246_14);
    cardRow->addWidget(figure(Utils::txt("qbye"), m_values[0], StyleTheme::font_gray_102_13), 1);
    auto* divider = new QWidget;
    divider->setFixedSize(1, wi(36));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(
        QStringLiteral("background:%1;").arg(StyleTheme::css(StyleTheme::gray230Color)));
    cardRow->addWidget(divider, 0, Qt::AlignVCenter);
    cardRow->addWidget(figure(Utils::txt("dyuezsy"), m_values[1], StyleTheme::font_gray_102_13), 1);
    column->addWidget(card);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(wi(20));
    buttons->addStretch(1);
    auto* details = new MineColorButton(QString(), Utils::txt("symx"),
                                        QColor::fromRgba(StyleTheme::red246Color), w(130), w(36));
    details->setOutlined(true);
    details->setOnTap(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/mineearnlistpage")); });
    auto* cash = new GradientButton(Utils::txt("tx"), 36, 18);
    cash->setObjectName(QStringLiteral("withdrawButton"));
    cash->setFixedDesignWidth(130);
    connect(cash, &QAbstractButton::clicked, this,
            [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/mineagentocashpage/0")); });
    buttons->addWidget(details);
    buttons->addWidget(cash);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The price strip.
    auto* strip =
        new RoundedBox(QColor::fromRgba(StyleTheme::gray245Color), RoundedBox::Corners::all(w(8)));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(wi(10), wi(10), wi(10), wi(10));
    const QStringList plans = {Utils::txt("yuek"), Utils::txt("jijk"), Utils::txt("niank")};
    // Plan i uses label 2 + i, so the quarter, at i = 1, gets m_values[3], the label that render()
    // fills from post_club_quarter.
    for (int i = 0; i < 3; ++i)
        stripRow->addWidget(figure(plans[i], m_values[2 + i], StyleTheme::font_gray_102_13), 1);
    auto* prices = new MineColorButton(QString(), Utils::txt("dyueset"),
                                       QColor::fromRgba(StyleTheme::red246Color), w(90), w(30));
    prices->setOutlined(true);
    prices->setOnTap([this] { tapPrices(); });
    stripRow->addWidget(prices, 0, Qt::AlignVCenter);
    column->addWidget(strip);

    return dashboard;
}

GenCustomNav* MineCommunityPageState::tabs() {
    // The tabs with the filter at the end of their bar.
    m_filter = new QComboBox;
    m_filter->addItem(Utils::txt("manfei"), 0);
    m_filter->addItem(Utils::txt("fufei"), 1);
    // Restores the last choice. QComboBox emits activated only when the user picks an entry, so
    // setting the index in code, here or in chooseFilter(), does not trigger a reload.
    m_filter->setCurrentIndex(m_filterIndex);
    connect(m_filter, &QComboBox::activated, this,
            [this](int index) { chooseFilter(m_filter->itemData(index).toLongLong()); });
    QList<QWidget*> pages;
    // The tabs keep this callback, so it holds the state weakly and does nothing once the state is
    // gone.
    QPointer<MineCommunityPageState> self(this);
    for (const QString& type : tabTypes()) {
        auto* page = new CommunityChildPage(type, [self](const QStringList& counts) {
            if (self)
                self->takeCounts(counts);
        });
        m_tabs << page;
        pages << page;
    }
    GenCustomNavOptions options;
    options.isCenter = true;
    options.type = GenCustomNavType::line;
    options.selectStyle = StyleTheme::font_red_246_14.now();
    options.defaultStyle = StyleTheme::font_black_31_14.now();
    options.rightChild = m_filter;
    return new GenCustomNav(pages, m_titles, options);
}

void MineCommunityPageState::render() {
    // render() may run before a dashboard exists; without the size test the indexing below would
    // go past the end of m_values.
    if (m_loading || m_values.size() < 5) {
        setStatus(Status::Loading);
        return;
    }
    const auto& reader = BaseStore::instance().user();
    // With no user in the store, a default UserModel supplies the figures.
    const UserModel user = reader.value_or(UserModel());
    const QString coins = Utils::txt("jinb");
    m_values[0]->setText(QString::number(user.income_money));
    m_values[1]->setText(QString::number(user.post_club_total));
    m_values[2]->setText(QString::number(user.post_club_month) + coins);
    m_values[3]->setText(QString::number(user.post_club_quarter) + coins);
    m_values[4]->setText(QString::number(user.post_club_year) + coins);
    setStatus(Status::Content);
}

// The order is that of m_values, incomes before prices; the result is empty until a dashboard has
// been built.
QStringList MineCommunityPageState::dashboardTexts() const {
    QStringList out;
    for (QLabel* value : m_values)
        out << value->text();
    return out;
}

void MineCommunityPageState::chooseFilter(qint64 value) {
    // The entries stand in the order of their values, so 1 selects index 1 and anything else index
    // 0.
    const int index = value == 1 ? 1 : 0;
    m_filterIndex = index;
    if (m_filter)
        m_filter->setCurrentIndex(index);
    // Written before the event is fired, because the tabs read the filter from the box when they
    // build their requests. In the other order they could ask for the old filter again.
    if (AppGlobal::settingsBox)
        BoxKeys::isSubscribe.write(*AppGlobal::settingsBox, value);
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("boggler_refresh")));
}

void MineCommunityPageState::tapPrices() {
    const auto& reader = BaseStore::instance().user();
    // A user with is_club_pop 1 and auth_status 0 sees a dialog first and reaches the blogger page
    // on confirming. Everyone else, including the case of no stored user, goes straight to the
    // price page.
    if (reader && reader->is_club_pop == 1 && reader->auth_status == 0) {
        QPointer<MineCommunityPageState> self(this);
        DialogOptions options;
        options.cancelTxt = Utils::txt("quxao");
        options.confirmTxt = Utils::txt("quren");
        // The dialog can still be open when this state is destroyed, so the state is checked
        // before the jump.
        options.confirm = [self] {
            if (self)
                Utils::hooks().jumpRoute(self, QStringLiteral("/minebloggerpage"));
        };
        Utils::showDialog(
            [] {
                return Utils::dialogText(Utils::txt(QStringLiteral("qsrtcjgy")),
                                         StyleTheme::font_gray_102_14);
            },
            options);
        return;
    }
    Utils::hooks().jumpRoute(this, QStringLiteral("/minesubscriptsetpage"));
}

void MineCommunityPageState::takeCounts(const QStringList& counts) {
    const QStringList keys = tabKeys();
    m_titles.clear();
    // value(i) gives an empty string past the end, so a short list leaves the remaining titles
    // bare. With the counts "12", "", "3" the first and third titles get a number and the other
    // two do not.
    for (int i = 0; i < keys.size(); ++i)
        m_titles << Utils::txt(keys[i]) + counts.value(i);
    // The nav does not exist yet while tabs() creates the pages; titles set by then are kept in
    // m_titles, which the nav receives when it is made.
    if (m_nav)
        m_nav->setTitles(m_titles);
}
