/*
 * Loads the withdrawal accounts, shows them as swipeable cards, and lets the user add, delete and
 * choose one. A reply to getBankList() fills m_dataList and the error flag, then render() picks
 * the status view and rebuilds the rows from them. The selection is kept as an account id and
 * turned into a position only when needed, so it survives a reload that moves the account. Adding
 * and deleting go to the server first, and a success loads the list again instead of editing it
 * here. The confirmed account leaves the page as an event on the UtilEventbus.
 */
#include "mine/mine_bankcard_list_page.h"

#include "api/user_api.h"
#include "mine/mine_bank_card_widget.h"
#include "mine/mine_swipe_row.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/load_status.h"
#include "overlays/overlay_layer.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "store/util_eventbus.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/gradient_button.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// The longest text a field of the add dialog takes.
constexpr int kFieldCap = 64;

} // namespace

MineBankcardListPage::MineBankcardListPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineBankcardListPage::cState() {
    return new MineBankcardListPageState;
}

void MineBankcardListPageState::onCreate() {
    auto* add = new TapBox([this] { showAddBankCardView(); });
    add->setObjectName(QStringLiteral("bankcardAdd"));
    add->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(add);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Utils::scaledLabel(Utils::txt("tji"), StyleTheme::font_gray_153_14));
    setAppTitle({.title = Utils::txt("tx"), .rightW = add});
    // The reply may come before or after the body is built: render() returns early while there is
    // no StatusStack, and the data waits in the members.
    getBankList();
}

// The result holds text keys, not texts; fillDialog() looks them up. Their order matches
// m_fieldTexts: the first belongs to the value sent as "card", the second to the name.
QStringList MineBankcardListPageState::accountTypeList() const {
    if (m_accountType == kUsdt)
        return {QStringLiteral("srusdt"), QStringLiteral("srtbwl")};
    return {QStringLiteral("srkh"), QStringLiteral("srxm")};
}

int MineBankcardListPageState::selectedPosition() const {
    // This check has to come first: an account without an "id" also yields a null Json below and
    // would otherwise count as selected.
    if (m_selectedId.is_null())
        return -1;
    for (size_t i = 0; i < m_dataList.size(); ++i)
        if (m_dataList[i].is_object() && m_dataList[i].value("id", Json()) == m_selectedId)
            return int(i);
    return -1;
}

QWidget* MineBankcardListPageState::confirmButton() const {
    QWidget* list = m_cardsStatus ? m_cardsStatus->content() : nullptr;
    // isVisibleTo() asks whether the button would show if the list view did, so the answer follows
    // the setVisible() call in render() even while the page itself is hidden. Before the body is
    // built the result is null.
    return m_confirm && list && m_confirm->isVisibleTo(list) ? m_confirm : nullptr;
}

void MineBankcardListPageState::getBankList() {
    reqCashBankCardList(ApiCall::params({{"page", 1}, {"limit", 10}}), this,
                        [this](std::optional<RawResponseModel> reply) {
                            m_loading = false;
                            // The reply counts as a success only with status 1 and an array under
                            // "list"; anything else sets the error flag. In that case m_dataList
                            // keeps its former accounts, and the server's message is shown only
                            // when it answered with another status.
                            const Json* list = nullptr;
                            if (reply && reply->data.is_object()) {
                                const auto it = reply->data.find("list");
                                if (it != reply->data.end() && it->is_array())
                                    list = &*it;
                            }
                            if (reply && reply->status == 1 && list) {
                                m_dataList = *list;
                                m_error = false;
                            } else {
                                m_error = true;
                                if (reply && reply->status != 1)
                                    Utils::showText(reply->msg);
                            }
                            setState();
                        });
}

void MineBankcardListPageState::choose(int position) {
    // A second tap on the selected card does nothing, so the choice can be moved to another card
    // but not taken back by tapping.
    if (position < 0 || position >= int(m_dataList.size()) || position == selectedPosition())
        return;
    const Json& account = m_dataList[size_t(position)];
    // An account without an id leaves the selection null, and render() then hides the confirm
    // button.
    m_selectedId = account.is_object() ? account.value("id", Json()) : Json();
    setState();
}

void MineBankcardListPageState::confirmChoice() {
    // The position is looked up again from the id, so an account that has gone from the list is
    // not handed over. The event carries the whole account object under "item", not just its id.
    const int position = selectedPosition();
    if (position < 0)
        return;
    UtilEventbus::instance().firePlain(
        Json{{"name", "cash_choose_bankcard"}, {"item", m_dataList[size_t(position)]}});
    finish();
}

void MineBankcardListPageState::showAddBankCardView() {
    // One dialog at a time: a second call while it is open changes nothing. A dialog that was
    // closed but not yet destroyed does not block a new one.
    if (m_dialog && !m_dialog->isClosed())
        return;
    QWidget* host = OverlayLayer::instance().host();
    if (!host)
        return;
    m_dialog =
        new AlertOverlay(addBankcardWidget(), QColor::fromRgba(StyleTheme::shade97Color), host);
    AlertOverlay* dialog = m_dialog;
    dialog->setOnBackdrop([dialog] { dialog->close(); });
    // The dialog is placed on the overlay host, outside the page, while its type options hold a
    // plain pointer to this state. It therefore has to close when the state goes. With the dialog
    // as context object, the connection ends by itself if the dialog goes first.
    connect(this, &QObject::destroyed, dialog, [dialog] { dialog->close(); });
    dialog->open();
}

QLineEdit* MineBankcardListPageState::dialogField(int field) const {
    // The field pointers are not cleared when the dialog closes, so they may be used only while it
    // is open. The index must be 0 or 1.
    return m_dialog && !m_dialog->isClosed() ? m_dialogFields[field] : nullptr;
}

QWidget* MineBankcardListPageState::addBankcardWidget() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("bankcardDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#bankcardDialog{background:white;border-radius:%1px;}").arg(wi(10)));
    QWidget* host = OverlayLayer::instance().host();
    // Half the host's width, but at least wi(200): a host 1280 wide gives 640, and without a host
    // 800 / 2 = 400 is used.
    box->setFixedSize(std::max(wi(200), (host ? host->width() : 800) / 2), wi(300));
    auto* outer = new QVBoxLayout(box);
    // The scroll bar stays clear of the rounded corners; the form's own margins are less by as
    // much.
    outer->setContentsMargins(0, wi(10), 0, wi(10));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_dialogBody = new QWidget;
    m_dialogBody->setObjectName(QStringLiteral("bankcardDialogBody"));
    scroll->setWidget(m_dialogBody);
    // The white rounded box shows through: neither the area nor the form paints a ground.
    scroll->viewport()->setAutoFillBackground(false);
    m_dialogBody->setAutoFillBackground(false);
    outer->addWidget(scroll);
    fillDialog();
    return box;
}

// Used both for the first filling and for each change of type. The old widgets go through
// deleteLater(), because the call can come from a tap on one of them, which must outlive its own
// handler.
void MineBankcardListPageState::fillDialog() {
    // Redrawn whenever the account type changes; the texts of the fields are kept.
    for (QObject* child : m_dialogBody->children())
        if (child->isWidgetType())
            static_cast<QWidget*>(child)->deleteLater();
    // A widget holds one layout at a time, so the old one must be gone before the new column is
    // set. On the first filling this deletes a null pointer, which does nothing.
    delete m_dialogBody->layout();
    auto* column = new QVBoxLayout(m_dialogBody);
    column->setContentsMargins(wi(20), wi(5), wi(20), wi(5));
    column->setSpacing(wi(10));
    auto* title = Utils::plainLabel(Utils::txt("tjzh"), StyleTheme::font_black_31_16_semi);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* note = Utils::plainLabel(Utils::txt("wxtstx"), StyleTheme::font_gray_153_11);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(Utils::plainLabel(Utils::txt("zhlx"), StyleTheme::font_black_31_14));
    typeRow->addStretch(1);
    // The colour is fixed when the option is built: red for the current type, black for the other.
    // A tap moves the red by having setAccountType() fill the dialog anew.
    const auto option = [this](const QString& text, int type) {
        auto* tap = new TapBox([this, type] { setAccountType(type); });
        tap->setObjectName(type == kUsdt ? QStringLiteral("typeUsdt") : QStringLiteral("typeBank"));
        tap->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(tap);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(Utils::plainLabel(text, m_accountType == type
                                                   ? StyleTheme::font_red_246_14
                                                   : StyleTheme::font_black_31_14));
        return tap;
    };
    typeRow->addWidget(option(Utils::txt("yhk"), kBankCard));
    typeRow->addWidget(Utils::plainLabel(QStringLiteral(" | "), StyleTheme::font_black_31_14));
    typeRow->addWidget(option(QStringLiteral("USDT"), kUsdt));
    column->addLayout(typeRow);

    const QStringList hints = accountTypeList();
    for (int i = 0; i < 2; ++i) {
        auto* frame = new QWidget;
        frame->setObjectName(QStringLiteral("bankcardFieldBox"));
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->setStyleSheet(
            QStringLiteral("#bankcardFieldBox{border:1px solid %1;border-radius:%2px;}")
                .arg(StyleTheme::css(StyleTheme::gray153Color))
                .arg(wi(5)));
        frame->setFixedHeight(wi(50));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(wi(10), 0, wi(10), 0);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("bankcardField%1").arg(i + 1));
        field->setFrame(false);
        field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
        field->setPlaceholderText(Utils::txt(hints[i]));
        field->setMaxLength(kFieldCap);
        StyleTheme::font_black_31_14.now().applyTo(field);
        if (i == 0 && m_accountType == kBankCard) {
            // A card number takes digits only; what was typed for another type stays as it was.
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), field));
            field->setInputMethodHints(Qt::ImhDigitsOnly);
        }
        // The text is put in before textChanged is connected, so refilling does not run the
        // handler; from then on each edit is copied to m_fieldTexts, which addBankCard() reads.
        field->setText(m_fieldTexts[i]);
        // For USDT the second field takes no input, since addBankCard() sends the fixed name
        // "TRC20" instead.
        if (i == 1 && m_accountType == kUsdt)
            field->setEnabled(false);
        connect(field, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_fieldTexts[i] = text; });
        m_dialogFields[i] = field;
        row->addWidget(field);
        column->addWidget(frame);
        // The layout adds its own spacing between the widgets on top of this spacer. With wi(20) =
        // 20 and a spacing of 10, the spacer is 10 and the whole gap 20.
        column->addSpacing(wi(20) - column->spacing());
    }
    auto* confirm = new GradientButton(Utils::txt("quren"), 40, 5);
    confirm->setObjectName(QStringLiteral("bankcardDialogConfirm"));
    connect(confirm, &QAbstractButton::clicked, this, [this] { addBankCard(); });
    column->addWidget(confirm);
    column->addStretch(1);
}

void MineBankcardListPageState::setAccountType(int type) {
    // Any value other than kUsdt falls back to the bank card, so m_accountType only ever holds one
    // of the two types. It outlives the dialog, and the next one opens with the type last used.
    m_accountType = type == kUsdt ? kUsdt : kBankCard;
    Utils::unFocusNode(this);
    // fillDialog() works on m_dialogBody, which belongs to the dialog, so it may run only while
    // that is open. Otherwise the new type takes effect at the next opening.
    if (m_dialog && !m_dialog->isClosed())
        fillDialog();
}

void MineBankcardListPageState::addBankCard() {
    const QString card = m_fieldTexts[0];
    // With USDT the name can't be empty, so only the first field is required; for a bank card both
    // are. The check runs before a BusyRequest is made.
    const QString name = m_accountType == kUsdt ? QStringLiteral("TRC20") : m_fieldTexts[1];
    if (card.isEmpty() || name.isEmpty()) {
        Utils::closeAllLoading();
        Utils::showText(Utils::txt("qsrxx"));
        return;
    }
    auto* busy = new BusyRequest(QStringLiteral("发布中"));
    QPointer<MineBankcardListPageState> self(this);
    cashAddBankCard(ApiCall::params({{"card", card}, {"name", name}, {"type", m_accountType}}),
                    busy, [self, busy](std::optional<RawResponseModel> reply) {
                        // The busy state ends first, whatever the outcome and even if the page has
                        // gone meanwhile, which the QPointer detects. Without a reply the dialog
                        // and its texts stay, so the user can send again.
                        busy->finish();
                        if (!reply || !self)
                            return;
                        if (reply->status == 1)
                            self->getBankList();
                        else
                            Utils::showText(reply->msg);
                        if (self->m_dialog)
                            self->m_dialog->close();
                        // The texts live in the page, not in the dialog; left as they are, they
                        // would fill the fields of the next dialog.
                        self->m_fieldTexts[0].clear();
                        self->m_fieldTexts[1].clear();
                    });
}

void MineBankcardListPageState::askDeleteIndex(int position) {
    if (position < 0 || position >= int(m_dataList.size()))
        return;
    // The account is fixed when asked: a reload meanwhile cannot point the delete elsewhere.
    const Json& account = m_dataList[size_t(position)];
    const Json id = account.is_object() ? account.value("id", Json()) : Json();
    // The question may still be open when the page goes, so its confirm action holds a QPointer
    // and does nothing once the state is destroyed.
    QPointer<MineBankcardListPageState> self(this);
    Utils::showDialog(
        [] { return Utils::dialogText(Utils::txt("qrsctxzh"), StyleTheme::font_gray_102_14); },
        {.cancelTxt = Utils::txt("quxao"), .confirm = [self, id] {
             if (self)
                 self->bankcardDeleteIndex(id);
         }});
}

void MineBankcardListPageState::bankcardDeleteIndex(const Json& id) {
    auto* busy = new BusyRequest(QString());
    QPointer<MineBankcardListPageState> self(this);
    reqCashDeleteBankCard(ApiCall::params({{"id", id}}), busy,
                          [self, busy](std::optional<RawResponseModel> reply) {
                              busy->finish();
                              if (!reply || !self)
                                  return;
                              // The card leaves the screen through the reload, not by removing a
                              // row here. A refused delete shows the server's message and leaves
                              // list and selection untouched.
                              if (reply->status == 1) {
                                  self->m_selectedId = Json();
                                  self->getBankList();
                              } else {
                                  Utils::showText(reply->msg);
                              }
                          });
}

QWidget* MineBankcardListPageState::pageBody() {
    // The body is built once and then reused; later changes reach it through render(), which works
    // on the widgets remembered in the members.
    if (QWidget* built = builtBody())
        return built;
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    const int side = int(StyleTheme::singleMargin());
    outer->setContentsMargins(side, 0, side, 0);
    // The status views stand inside the page's side margins.
    auto* stackBox = new QWidget;
    m_cardsStatus = new StatusStack(stackBox);
    outer->addWidget(stackBox);
    m_cardsStatus->setFactory(StatusStack::Status::Empty, [this] {
        // No account yet: the empty picture over the button that adds one.
        auto* empty = new QWidget;
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(0, 0, 0, wi(20));
        emptyColumn->addWidget(LoadStatus::noData(Utils::txt("zwyhk")), 1);
        auto* addNew = new GradientButton(Utils::txt("tjxzh"), 40, 5);
        addNew->setObjectName(QStringLiteral("bankcardAddNew"));
        addNew->setFixedDesignWidth(324);
        connect(addNew, &QAbstractButton::clicked, this, [this] { showAddBankCardView(); });
        emptyColumn->addWidget(addNew, 0, Qt::AlignHCenter);
        return empty;
    });
    // Made with the body, as the list is: the add button stands ready under the empty picture.
    m_cardsStatus->view(StatusStack::Status::Empty);

    auto* listView = new QWidget;
    auto* listColumn = new QVBoxLayout(listView);
    listColumn->setContentsMargins(0, 0, 0, wi(20));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    auto* cards = new QWidget;
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(wi(13), 0, wi(13), 0);
    m_cards->setSpacing(0);
    // This stretch keeps a short list at the top and must stay the last item: rebuildCards()
    // inserts in front of it and spares it when clearing.
    m_cards->addStretch(1);
    scroll->setWidget(cards);
    listColumn->addWidget(scroll, 1);
    auto* confirm = new GradientButton(Utils::txt("quren"), 40, 5);
    confirm->setObjectName(QStringLiteral("bankcardConfirm"));
    connect(confirm, &QAbstractButton::clicked, this, [this] { confirmChoice(); });
    m_confirm = confirm;
    // The button stands below the scroll area, not in it, so it stays in view however long the
    // list is.
    listColumn->addWidget(confirm);
    m_cardsStatus->setContent(listView);
    return body;
}

void MineBankcardListPageState::rebuildCards() {
    // A tap on a row can lead back here through choose() and setState(), so the rows are deleted
    // later, not at once.
    for (MineSwipeRow* row : m_rows)
        row->deleteLater();
    m_rows.clear();
    // takeAt() gives up only the layout item, so this frees the spacings and the row entries but
    // not the row widgets. Items are taken from the front until just the closing stretch is left.
    while (m_cards->count() > 1)
        delete m_cards->takeAt(0);
    const int selected = selectedPosition();
    for (size_t i = 0; i < m_dataList.size(); ++i) {
        const int position = int(i);
        // The card gets an empty tap action because the swipe row handles both tap and delete. Its
        // actions capture the position, which stays right because the rows are rebuilt together
        // with the list.
        auto* card = new MineBankCardWidget(m_dataList[i], position == selected, position, {});
        auto* row = new MineSwipeRow(
            card, [this, position] { choose(position); },
            [this, position] { askDeleteIndex(position); });
        row->setObjectName(QStringLiteral("bankcardRow%1").arg(position));
        // Inserting at count() - 1 keeps the stretch last. Each account adds three items, so two
        // accounts make 2 * 3 + 1 = 7, with wi(13) twice between neighbouring cards.
        m_cards->insertSpacing(m_cards->count() - 1, wi(13));
        m_cards->insertWidget(m_cards->count() - 1, row);
        m_cards->insertSpacing(m_cards->count() - 1, wi(13));
        m_rows << row;
    }
}

// The order of the checks matters: an error wins over loading, and the list counts as empty only
// once neither holds, since m_dataList is also empty before the first reply.
void MineBankcardListPageState::render() {
    if (!m_cardsStatus)
        return;
    if (m_error)
        m_cardsStatus->setStatus(StatusStack::Status::Error);
    else if (m_loading)
        m_cardsStatus->setStatus(StatusStack::Status::Loading);
    else if (m_dataList.empty())
        m_cardsStatus->setStatus(StatusStack::Status::Empty);
    else
        m_cardsStatus->setStatus(StatusStack::Status::Content);
    // An account deleted elsewhere is no longer selected.
    if (selectedPosition() < 0)
        m_selectedId = Json();
    // The rows and the button both depend on the selection, so they follow the clean-up above. The
    // confirm button is shown only while the selected account is in the list.
    rebuildCards();
    m_confirm->setVisible(selectedPosition() >= 0);
}
