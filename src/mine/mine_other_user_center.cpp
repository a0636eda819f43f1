/*
 * Shows another user's profile above a paged list of that user's posts. The profile comes inside
 * the reply for the first page, so one request fills both m_user and the list, and the centre
 * shows the loading status until then. pageBody() only creates empty labels and buttons; render()
 * fills them from m_user. Following, joining the club and rating each send a request, change
 * m_user once it succeeds and call showUser(). Replies can arrive after a newer request or after
 * the page has closed, so the callbacks check a request number or a guarded pointer.
 */
#include "mine/mine_other_user_center.h"

#include "api/community_api.h"
#include "api/payment_api.h"
#include "api/user_api.h"
#include "cards/card_fields.h"
#include "cards/utils_cards.h"
#include "cards/utils_subscript.h"
#include "cards/utils_views.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_color_button.h"
#include "mine/mine_star_bar.h"
#include "overlays/busy_request.h"
#include "overlays/local_png.h"
#include "overlays/login_gate.h"
#include "overlays/status_stack.h"
#include "page/fail_close.h"
#include "shell/right_module_ui.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/utils_platform.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// Text keys for the sort box. Entry i belongs to entry i of sortValues(), and m_sortIndex is an
// index into both, so the two lists need the same order and length.
const QStringList kSortKeys = {QStringLiteral("zx"), QStringLiteral("zr"),
                               QStringLiteral("manfei")};

// The QColor constructor that takes a QRgb ignores the alpha; fromRgba() keeps it.
QColor rgb(QRgb value) {
    return QColor::fromRgba(value);
}

void toast(const QString& msg) {
    Utils::hooks().showText(msg);
}

// A stored user without a username counts as a guest too. The follow, club and rating handlers ask
// this before sending and open the login dialog instead.
bool readerIsGuest() {
    const auto& reader = BaseStore::instance().user();
    return !reader || reader->username.isEmpty();
}

} // namespace

// An empty `aff` is stored as "0".
MineOtherUserCenter::MineOtherUserCenter(const QString& aff, QWidget* parent)
    : BaseWidget(parent), m_aff(aff.isEmpty() ? QStringLiteral("0") : aff) {}

BaseWidgetState* MineOtherUserCenter::cState() {
    return new MineOtherUserCenterState;
}

// The values sent with the request for posts. They are also the data of the sort box entries and
// what chooseSort() accepts.
QStringList MineOtherUserCenterState::sortValues() {
    return {QStringLiteral("new"), QStringLiteral("hot"), QStringLiteral("free")};
}

// Each "0" in the text is a placeholder: "(0)" with 120 posts becomes "(120)". The inserted digits
// are not searched again, so the zero in 120 stays.
QString MineOtherUserCenterState::headingText(qint64 postNum) {
    return Utils::txt(QStringLiteral("qbtw")).replace(QLatin1Char('0'), QString::number(postNum));
}

QString MineOtherUserCenterState::scoreText(double score) {
    // A real number: a whole score still shows its decimal place, as 3.0.
    QString number = QString::number(score);
    // QString::number() writes 3.0 as "3" and 4.5 as "4.5", so only the first gets the suffix.
    // Exponent forms such as "1e+06", infinity and NaN are left alone, because ".0" would spoil
    // them.
    if (std::isfinite(score) && !number.contains(QLatin1Char('.')) &&
        !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return number + Utils::txt(QStringLiteral("score"));
}

// Null until onCreate() has made the controller.
PagedList* MineOtherUserCenterState::list() const {
    return m_controller ? m_controller->list() : nullptr;
}

// The order of the test matters: m_user is set only by a reply to the controller's own request, so
// once it is there the list exists and can be asked.
bool MineOtherUserCenterState::isLoading() const {
    return !m_user || list()->isLoading();
}

void MineOtherUserCenterState::onCreate() {
    ListConfig config;
    config.accept = ListConfig::Accept::SuccessOnly;
    const QString aff = page<MineOtherUserCenter>()->aff();
    // The loader and the reply hold the page weakly, since either may run after it is gone.
    QPointer<MineOtherUserCenterState> self(this);
    m_controller = new ListController(
        config,
        [self, aff](const Json& params, QObject* context, RawDone done) {
            if (!self)
                return;
            const qint64 page = params.value("page", qint64(1));
            // The number is copied when the request leaves and compared when the reply comes. If a
            // second getData() raises it from 1 to 2 meanwhile, the reply that carries 1 neither
            // replaces the user nor closes the page. Later pages carry the number of the first
            // page they follow.
            const quint64 number = self->m_firstPageRequest;
            const QString sort = sortValues().value(self->m_sortIndex);
            reqOthersCenterPost(
                aff, page, sort, context,
                [self, page, number,
                 done = std::move(done)](std::optional<RawResponseModel> reply) {
                    // A reply of an older first page (another sort, an earlier refresh) changes
                    // nothing: the list drops it too.
                    const bool latest = self && number == self->m_firstPageRequest;
                    if (latest) {
                        // This test comes before the one for the page number, so a failed later
                        // page ends here as well. A missing reply gives an empty message.
                        if (!reply || reply->status != 1) {
                            Utils::failToastThenClose(self, reply ? reply->msg : QString());
                        } else if (page == 1) {
                            const Json& data = reply->data;
                            // For data that is no object, end() stands for "not found", so the
                            // check below handles a wrong type and a missing key alike.
                            const auto info = data.is_object() ? data.find("info") : data.end();
                            const Json map =
                                info != data.end() && info->is_object() ? *info : Json::object();
                            // m_user is set even when the record is missing or cannot be read,
                            // then with a default user. Otherwise isLoading() would stay true
                            // after a successful reply.
                            self->m_user = UserModel::fromJson(map).value_or(UserModel());
                        }
                    }
                    // The user is read before this line because the reply is moved away here.
                    // showUser() follows it because render() asks the list whether it is still
                    // loading. `self` is tested again, as the page may have gone in the meantime.
                    done(std::move(reply));
                    if (latest && self)
                        self->showUser();
                });
        },
        this);
    getData(false);
}

// Loads the first page again with the current sort. With `isShow` a busy overlay covers the wait;
// without it the page's own loading status has to do.
void MineOtherUserCenterState::getData(bool isShow) {
    // Raised before the list is asked, because the loader copies the number when it runs.
    ++m_firstPageRequest;
    if (!isShow) {
        if (list()->isLoading())
            list()->load();
        else
            list()->refresh();
        return;
    }
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    // The overlay goes with the page when the page closes first.
    busy->setParent(this);
    // The overlay may already have been deleted with the page when the refresh ends, hence the
    // guarded pointer.
    list()->refresh([busy = QPointer<BusyRequest>(busy)] {
        if (busy)
            busy->finish();
    });
}

// An unknown value is ignored, including the empty one that the sort box handler passes for an
// index out of range. Choosing the current sort again still reloads the posts.
void MineOtherUserCenterState::chooseSort(const QString& value) {
    const int index = sortValues().indexOf(value);
    if (index < 0)
        return;
    // Must be set before getData(), since the loader takes the sort from it.
    m_sortIndex = index;
    // Setting the index from code does not emit activated(), so this does not call back into
    // chooseSort().
    if (m_sort)
        m_sort->setCurrentIndex(index);
    getData(true);
}

// There is no background until the user is known; showUser() calls setState() so that it can be
// added then.
QWidget* MineOtherUserCenterState::backGroundView() {
    if (!m_user)
        return nullptr;
    if (builtBackground())
        return m_back;
    m_back = new QWidget;
    auto* column = new QVBoxLayout(m_back);
    column->setContentsMargins(0, 0, 0, 0);
    // The picture keeps the proportion 375 to 231: a width of 750 gives a height of 462. The width
    // is a double, so the division does not truncate.
    const double width = StyleTheme::contentWidth() + w(26);
    column->addWidget(
        new LocalPNG(QStringLiteral("ov_others_top_bg"), width, width * 231 / 375, BoxFit::Cover),
        0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    return m_back;
}

void MineOtherUserCenterState::didPush() {
    BaseWidgetState::didPush();
    Utils::setStatusBar(true);
}

void MineOtherUserCenterState::didPopNext() {
    Utils::setStatusBar(true);
}

// The flag is given up while another page lies on top and taken back in didPopNext().
void MineOtherUserCenterState::didPushNext() {
    Utils::setStatusBar(false);
}

QWidget* MineOtherUserCenterState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The loading view stands in for the centre only; the column stays beside it.
    auto* main = new QWidget;
    // render() does nothing until this exists, so a reply that comes before the body is built does
    // no harm; the user waits in m_user.
    m_mainStatus = new StatusStack(main);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(wi(13), wi(10), wi(13), 0);
    column->setSpacing(0);
    column->addLayout(headerRow());
    // The list and the column are made once and kept at a new scale, with the posts and the
    // contacts the server sent; the header over the posts is made anew.
    if (!m_listWidget)
        m_listWidget = postList();
    // Building the header also replaces the pointers to its labels and buttons, so render() has to
    // run afterwards to fill them.
    m_listWidget->setHeader(listHeader());
    // Adding the kept list gives it a new parent. While it is still a child of the body before,
    // deleting that body would delete the list and its posts too.
    column->addWidget(m_listWidget, 1);
    m_mainStatus->setContent(content);

    row->addWidget(main, 1);
    if (!m_column)
        m_column = new RightModuleUI(Qt::white, true);
    row->addWidget(m_column);
    return body;
}

// Builds the row with empty places for avatar, name and badge, which depend on the user and are
// filled by render().
QLayout* MineOtherUserCenterState::headerRow() {
    // Back, avatar, name with verification and badge.
    auto* header = new QHBoxLayout;
    header->setSpacing(wi(10));
    auto* back = new TapBox([this] { finish(); });
    auto* backLayout = new QHBoxLayout(back);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->addWidget(new LocalPNG(QStringLiteral("ov_nav_back_w"), w(20), w(20)));
    header->addWidget(back, 0, Qt::AlignVCenter);
    // The fixed size holds the room for the avatar, so the row does not jump when render() adds
    // it.
    m_avatarSlot = new QWidget;
    m_avatarSlot->setFixedSize(wi(66), wi(66));
    new QHBoxLayout(m_avatarSlot);
    m_avatarSlot->layout()->setContentsMargins(0, 0, 0, 0);
    // The avatar of the body before goes with it.
    m_avatar = nullptr;
    header->addWidget(m_avatarSlot);
    auto* names = new QVBoxLayout;
    names->setSpacing(wi(4));
    m_name = Utils::plainLabel({}, StyleTheme::font_white_255_16);
    names->addWidget(m_name);
    m_verified = new QWidget;
    auto* verified = new QHBoxLayout(m_verified);
    verified->setContentsMargins(0, 0, 0, 0);
    verified->setSpacing(wi(4));
    verified->addWidget(Utils::plainLabel(Utils::txt("rzbz"), StyleTheme::font_white_255_12));
    auto* mark = new LocalPNG(QStringLiteral("ov_check_circle"), w(12), w(12));
    mark->setObjectName(QStringLiteral("verifiedMark"));
    verified->addWidget(mark);
    verified->addStretch(1);
    names->addWidget(m_verified);
    m_vipSlot = new QWidget;
    new QHBoxLayout(m_vipSlot);
    m_vipSlot->layout()->setContentsMargins(0, 0, 0, 0);
    names->addWidget(m_vipSlot);
    header->addLayout(names, 1);
    return header;
}

QWidget* MineOtherUserCenterState::listHeader() {
    // Everything under the header row scrolls with the posts, and away first.
    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    // Takes up some height while the verification line is hidden; render() shows one or the other.
    m_blank = new QWidget;
    m_blank->setFixedHeight(wi(15));
    topLayout->addWidget(m_blank);
    topLayout->addLayout(countsRow());
    topLayout->addWidget(panel());
    return top;
}

QLayout* MineOtherUserCenterState::countsRow() {
    auto* counts = new QHBoxLayout;
    counts->setContentsMargins(0, wi(10), 0, wi(12));
    // The labels listed so far belong to the header before. Without clearing, indexes 0 to 3 in
    // render() would still reach those.
    m_countLabels.clear();
    m_countValues.clear();
    for (int i = 0; i < 4; ++i) {
        auto* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(0);
        auto* label = Utils::plainLabel({}, StyleTheme::font_gray_153_13);
        TextStyle valueStyle = StyleTheme::font_white_255_16.now();
        // The fourth cell is the work score, larger and in amber. Its cell is kept in m_scoreCount
        // because render() hides it for users who are not verified.
        if (i == 3) {
            valueStyle.fontSize = DesktopExtension::w(30);
            valueStyle.weight = 700;
            valueStyle.color = rgb(StyleTheme::amber255Color);
        }
        auto* value = Utils::plainLabel({}, valueStyle);
        cellLayout->addWidget(label, 0, Qt::AlignBottom);
        cellLayout->addWidget(value, 0, Qt::AlignBottom);
        cellLayout->addStretch(1);
        m_countLabels << label;
        m_countValues << value;
        counts->addWidget(cell, 1, Qt::AlignBottom);
        if (i == 3)
            m_scoreCount = cell;
    }
    return counts;
}

QWidget* MineOtherUserCenterState::panel() {
    // The white panel: follow and club, the rating, the heading over the posts.
    auto* panel = new RoundedBox(Qt::white, RoundedBox::Corners::top(w(12)));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(wi(13), wi(15), wi(13), wi(12));
    panelLayout->setSpacing(wi(12));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(wi(20));
    buttons->addStretch(1);
    // The empty text and the red fill last only until render() sets both from the user's state,
    // and the same goes for the club button.
    m_followButton = new MineColorButton(QStringLiteral("ov_center_focus"), QString(),
                                         rgb(StyleTheme::red246Color), w(120), w(36));
    m_followButton->setObjectName(QStringLiteral("followButton"));
    m_followButton->setOnTap([this] { tapFollow(); });
    m_clubButton = new MineColorButton(QStringLiteral("ov_center_subscribe"), QString(),
                                       rgb(StyleTheme::red246Color), w(120), w(36));
    m_clubButton->setOnTap([this] { tapClub(); });
    buttons->addWidget(m_followButton);
    buttons->addWidget(m_clubButton);
    buttons->addStretch(1);
    panelLayout->addLayout(buttons);
    panelLayout->addWidget(ratingBox());
    panelLayout->addLayout(headingRow());
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(
        QStringLiteral("background:%1;").arg(StyleTheme::css(StyleTheme::gray238Color)));
    panelLayout->addWidget(line);
    return panel;
}

// Picking stars changes only m_score on this page; the confirm button is what sends it.
QWidget* MineOtherUserCenterState::ratingBox() {
    m_rating = new RoundedBox(rgb(StyleTheme::gray245Color), RoundedBox::Corners::all(w(8)));
    auto* rating = new QHBoxLayout(m_rating);
    rating->setContentsMargins(wi(12), wi(10), wi(12), wi(10));
    auto* ratingText = new QVBoxLayout;
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(wi(8));
    firstLine->addWidget(
        Utils::plainLabel(Utils::txt("zppf"), StyleTheme::font_black_31_14_medium));
    m_stars = new MineStarBar(w(18));
    connect(m_stars, &MineStarBar::valueChanged, this, [this](double v) { setScore(v); });
    firstLine->addWidget(m_stars);
    m_scoreLabel = Utils::plainLabel({}, StyleTheme::font_red_246_14);
    m_scoreLabel->setObjectName(QStringLiteral("scoreLabel"));
    firstLine->addWidget(m_scoreLabel);
    firstLine->addStretch(1);
    ratingText->addLayout(firstLine);
    ratingText->addWidget(Utils::plainLabel(Utils::txt("jifn"), StyleTheme::font_gray_153_12));
    rating->addLayout(ratingText, 1);
    auto* confirm = new MineColorButton(QString(), Utils::txt("quren"),
                                        rgb(StyleTheme::red246Color), w(70), w(30));
    confirm->setOnTap([this] { confirmScore(); });
    rating->addWidget(confirm, 0, Qt::AlignVCenter);
    return m_rating;
}

QLayout* MineOtherUserCenterState::headingRow() {
    auto* headingRow = new QHBoxLayout;
    m_heading = Utils::plainLabel({}, StyleTheme::font_black_31_16_semi);
    headingRow->addWidget(m_heading, 1);
    m_sort = new QComboBox;
    for (int i = 0; i < kSortKeys.size(); ++i)
        m_sort->addItem(Utils::txt(kSortKeys.at(i)), sortValues().at(i));
    // The box is made anew with each header, so the sort chosen earlier has to be put back.
    m_sort->setCurrentIndex(m_sortIndex);
    // activated() reports only choices made by the user, so filling the box and setting its index
    // above start no reload.
    connect(m_sort, &QComboBox::activated, this,
            [this](int index) { chooseSort(sortValues().value(index)); });
    headingRow->addWidget(m_sort);
    return headingRow;
}

PagedListWidget* MineOtherUserCenterState::postList() {
    PostCardOptions cards;
    cards.isTime = true;
    // The cards stand in the white panel, inside its margins.
    cards.margin = 13;
    auto* posts = new PagedListWidget(
        list(), [this, cards](RefreshListView* view) { return Utils::postModuleUI(view, cards); },
        {.emptyUnderHeader = true});
    posts->listView()->setRowsBackground(Qt::white);
    return posts;
}

void MineOtherUserCenterState::showUser() {
    render();
    // The background picture comes with the user.
    setState();
}

// Copies m_user into the widgets and can be run any number of times. During a reload it stops at
// the loading status and leaves the old texts in place beneath.
void MineOtherUserCenterState::render() {
    if (!m_mainStatus)
        return;
    if (isLoading()) {
        m_mainStatus->setStatus(StatusStack::Status::Loading);
        return;
    }
    const UserModel& u = *m_user;
    const Json map = u.toJson();
    // The avatar is rebuilt only when the record differs from the one it was made for, or when a
    // new header row has reset the pointer. Other calls keep the widget and the picture it holds.
    if (!m_avatar || m_avatarOf != map) {
        delete m_avatar;
        // The avatar leads nowhere here.
        m_avatar =
            Utils::userThumbWidget(m_avatarSlot, map, 66, [](const std::function<void()>&) {});
        m_avatarSlot->layout()->addWidget(m_avatar);
        m_avatarOf = map;
    }
    m_name->setText(u.nickname);
    const bool verified = u.auth_status == 1;
    m_verified->setVisible(verified);
    // Cleared on each run, or badges would pile up; without a badge widget the slot stays empty.
    Utils::clearLayout(m_vipSlot->layout());
    if (QWidget* vip = Utils::memberVip(u.vip_bg))
        static_cast<QHBoxLayout*>(m_vipSlot->layout())->addWidget(vip, 0, Qt::AlignLeft);
    m_blank->setVisible(!verified);

    const QString space = QStringLiteral(" ");
    // The indexes follow the order in which countsRow() made the cells, with the score last.
    m_countLabels[0]->setText(Utils::txt("fans") + space);
    m_countValues[0]->setText(Utils::renderByteNumber(u.followed_count));
    m_countLabels[1]->setText(Utils::txt("danzan") + space);
    m_countValues[1]->setText(Utils::renderByteNumber(u.fabulous_count));
    m_countLabels[2]->setText(Utils::txt("dyue") + space);
    m_countValues[2]->setText(Utils::renderByteNumber(u.post_club_number_num));
    m_countLabels[3]->setText(Utils::txt("zppf") + space + space);
    m_countValues[3]->setText(u.work_score.isEmpty() ? QStringLiteral("0.0") : u.work_score);
    m_scoreCount->setVisible(verified);

    m_followButton->setText(followText());
    m_followButton->setFill(followColor());
    m_clubButton->setText(clubText());
    m_clubButton->setFill(clubColor());
    m_rating->setVisible(ratingShown());
    m_stars->setValue(m_score);
    m_scoreLabel->setText(scoreText(m_score));
    m_heading->setText(headingText(u.post_num));
    // Set last, so the content appears with its texts already filled in.
    m_mainStatus->setStatus(StatusStack::Status::Content);
}

// The score counts only while its cell is shown. isHidden() reads the cell's own flag, whereas
// isVisible() would also be false whenever a parent is hidden.
QStringList MineOtherUserCenterState::countTexts() const {
    QStringList out;
    for (int i = 0; i < m_countLabels.size(); ++i)
        if (i < 3 || (m_scoreCount && !m_scoreCount->isHidden()))
            out << m_countLabels[i]->text() + m_countValues[i]->text();
    return out;
}

QString MineOtherUserCenterState::followText() const {
    return Utils::txt(m_user && m_user->is_follow == 1 ? "yguanz" : "guanz");
}

QColor MineOtherUserCenterState::followColor() const {
    return rgb(m_user && m_user->is_follow == 1 ? StyleTheme::gray198Color
                                                : StyleTheme::red246Color);
}

QString MineOtherUserCenterState::clubText() const {
    return Utils::txt(m_user && m_user->is_fans == 1 ? "ydyue" : "dyue");
}

// Red marks a club that can be joined: it has an id above 0 and the reader is not in it. An id of
// 5 with is_fans 0 gives red; an id of 0, or is_fans 1, gives gray.
QColor MineOtherUserCenterState::clubColor() const {
    const bool open = m_user && m_user->post_club_id > 0 && m_user->is_fans == 0;
    return rgb(open ? StyleTheme::red246Color : StyleTheme::gray198Color);
}

// Only verified users can be rated, and only once: confirmScore() sets is_score to 1, which hides
// the box at the next render().
bool MineOtherUserCenterState::ratingShown() const {
    return m_user && m_user->is_score == 0 && m_user->auth_status == 1;
}

QString MineOtherUserCenterState::heading() const {
    return m_heading ? m_heading->text() : QString();
}

void MineOtherUserCenterState::tapFollow() {
    if (!m_user)
        return;
    if (readerIsGuest()) {
        loginRequiredDialog(this);
        return;
    }
    // Each request flips the state, so a second tap before the reply would undo the first.
    if (m_followSending)
        return;
    m_followSending = true;
    userFollowOrNot(m_user->aff, this, [this](std::optional<RawResponseModel> reply) {
        // Cleared before the reply is checked, so the button works again after a failure.
        m_followSending = false;
        if (!reply || reply->status != 1) {
            toast(reply ? reply->msg : QString());
            return;
        }
        if (!m_user)
            return;
        // The new state is worked out here and not read from the reply: 1 becomes 0, anything else
        // becomes 1.
        m_user->is_follow = m_user->is_follow == 1 ? 0 : 1;
        showUser();
    });
}

// The checks run from the cheapest refusal on: no club and already joined end silently, a guest
// gets the login dialog, and the reader's own club gets a toast. Only then does the subscription
// overlay open, and its choice goes on to joinClub().
void MineOtherUserCenterState::tapClub() {
    if (!m_user || m_user->post_club_id <= 0)
        return;
    if (readerIsGuest()) {
        loginRequiredDialog(this);
        return;
    }
    const auto& reader = BaseStore::instance().user();
    if (reader && reader->aff == m_user->aff) {
        toast(Utils::txt("bdyuezj"));
        return;
    }
    if (m_user->is_fans == 1)
        return;
    QPointer<MineOtherUserCenterState> self(this);
    Utils::showAlertSubscript(this, Json{{"user", m_user->toJson()}},
                              [self](qint64 aff, const QString& type, qint64 balanceAfter) {
                                  if (self)
                                      self->joinClub(aff, type, balanceAfter);
                              });
}

void MineOtherUserCenterState::joinClub(qint64 aff, const QString& type, qint64 balanceAfter) {
    // The reply belongs to the overlay: the balance is stored even when the page has closed.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    QPointer<MineOtherUserCenterState> self(this);
    // The overlay is the context of the request and, unlike the one in getData(), is not made a
    // child of the page.
    reqJoinClub(aff, Json(type.toStdString()), 0, balanceAfter, busy,
                [busy, self](std::optional<RawResponseModel> reply) {
                    // Finished before the page is checked, or the overlay would stay when the page
                    // has closed.
                    busy->finish();
                    if (!self)
                        return;
                    if (!reply || reply->status != 1) {
                        toast(reply ? reply->msg : QString());
                        return;
                    }
                    if (!self->m_user)
                        return;
                    // Changed here without loading the profile again; the button then turns gray
                    // with the joined text.
                    self->m_user->is_fans = 1;
                    self->showUser();
                });
}

void MineOtherUserCenterState::setScore(double score) {
    m_score = score;
    // When the stars themselves report the change they already hold the value, and the comparison
    // keeps it from being set again.
    if (m_stars && m_stars->value() != score)
        m_stars->setValue(score);
    if (m_scoreLabel)
        m_scoreLabel->setText(scoreText(m_score));
}

void MineOtherUserCenterState::confirmScore() {
    // A score of 0 means that no stars have been picked, so nothing is sent.
    if (!m_user || m_score == 0)
        return;
    if (readerIsGuest()) {
        loginRequiredDialog(this);
        return;
    }
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    QPointer<MineOtherUserCenterState> self(this);
    bogglerScore(Json(m_user->aff), m_score, busy,
                 [busy, self](std::optional<RawResponseModel> reply) {
                     busy->finish();
                     if (!self)
                         return;
                     // On success the rating box disappears; after a failure it stays with the
                     // chosen stars, so the user can confirm again.
                     if (reply && reply->status == 1 && self->m_user) {
                         self->m_user->is_score = 1;
                         self->showUser();
                     }
                     // The server's message is shown on success as well as on failure.
                     toast(reply ? reply->msg : QString());
                 });
}
