/*
 * Runs the withdrawal of income to one of the user's accounts, for one of two income sources
 * picked by the page's mode. On creation it asks for the rules and the account list at once; the
 * replies, in either order, store their values and call setState. The widgets are built in
 * pageBody and afterwards only filled by refresh, which also chooses between loading, error, form
 * and result. A submit passes askWithdraw, a confirming dialog and withdrawAct, and a success
 * swaps the form for the server's message.
 */
#include "mine/mine_agen_to_cash_page.h"

#include "api/payment_api.h"
#include "api/user_api.h"
#include "inputs/input_filter.h"
#include "mine/mine_fee_formula.h"
#include "mine/mine_side_column.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/local_png.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "page/page_header.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/utils_platform.h"
#include "widgets/gradient_button.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

/// A light grey box 50 units high with rounded corners, holding `row`'s views.
QWidget* greyBox(QWidget* box, QHBoxLayout*& row) {
    // The style sheet below selects by this name, so the grey stays off the labels and fields
    // inside. Renaming a box removes its background.
    box->setObjectName(QStringLiteral("cashGreyBox"));
    // A subclass of QWidget does not paint a style sheet background without this attribute, and
    // the account row passes in a TapBox.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#cashGreyBox{background:%1;border-radius:%2px;}")
                           .arg(StyleTheme::css(StyleTheme::gray244Color))
                           .arg(wi(5)));
    box->setFixedHeight(wi(50));
    row = new QHBoxLayout(box);
    row->setContentsMargins(wi(13), 0, wi(13), 0);
    row->setSpacing(wi(8));
    return box;
}

} // namespace

// An empty mode counts as "0", the mode that onCreate takes as the community one.
MineAgenToCashPage::MineAgenToCashPage(const QString& mode, QWidget* parent)
    : BaseWidget(parent), m_mode(mode.isEmpty() ? QStringLiteral("0") : mode) {}

BaseWidgetState* MineAgenToCashPage::cState() {
    return new MineAgenToCashPageState;
}

void MineAgenToCashPageState::onCreate() {
    // Set before the requests because the rule reply uses it to choose its keys, and withdrawAct
    // later uses it to choose the source.
    m_communityMode = page<MineAgenToCashPage>()->mode() == QLatin1String("0");
    setAppTitle({.title = Utils::txt("sytx")});
    getWithDrawRule();
    getBankList();
    // This is how a choice made on the accounts page gets back here; openAccounts itself receives
    // no result.
    m_subscription = UtilEventbus::instance().onAny(this, [this](const BusEvent& event) {
        // The accounts page hands its choice over as a plain map, not as an event object.
        if (event.typed || event.name() != QLatin1String("cash_choose_bankcard"))
            return;
        const auto item = event.map.find("item");
        if (item != event.map.end() && item->is_object()) {
            // Marks a choice by the user, which a default account from a slower getBankList reply
            // must not replace.
            m_accountChosen = true;
            setBankCard(*item);
        }
    });
}

void MineAgenToCashPageState::onDestroy() {
    m_subscription.cancel();
}

// Also serves as the retry of the error view. Only a success clears m_loading; a failure just sets
// m_ruleError, and refresh relies on that difference.
void MineAgenToCashPageState::getWithDrawRule() {
    reqCashWithdrawRule(
        page<MineAgenToCashPage>()->mode(), this, [this](std::optional<RawResponseModel> reply) {
            if (!reply || reply->status != 1 || !reply->data.is_object()) {
                m_ruleError = true;
            } else {
                const Json& data = reply->data;
                const char* ruleKey = m_communityMode ? "rule_coins_text" : "role_gaofei";
                const char* balanceKey = m_communityMode ? "income_money" : "income_royalties";
                const char* formulaKey =
                    m_communityMode ? "calc_formula" : "calc_formula_royalties";
                const auto rule = data.find(ruleKey);
                // A missing rule and a null one are treated alike and show the placeholder text;
                // the balance below falls back to 0 in the same way.
                m_rule = rule == data.end() || rule->is_null() ? Utils::txt("zwsj")
                                                               : Utils::jsonText(*rule);
                const auto balance = data.find(balanceKey);
                m_balance = balance == data.end() || balance->is_null() ? Json(0) : *balance;
                const auto formula = data.find(formulaKey);
                // There is no default formula: one that is not a text gives no fee figure.
                m_formula = formula != data.end() && formula->is_string()
                                ? QString::fromStdString(formula->get<std::string>())
                                : QString();
                m_ruleError = false;
                m_loading = false;
            }
            setState();
        });
}

// Preselects the default account from the first page of ten. If none of them is marked, the
// account row keeps its prompt and the user has to choose.
void MineAgenToCashPageState::getBankList() {
    reqCashBankCardList(
        ApiCall::params({{"page", 1}, {"limit", 10}}), this,
        [this](std::optional<RawResponseModel> reply) {
            if (reply && reply->status == 1) {
                const Json list = reply->data.is_object() ? reply->data.value("list", Json::array())
                                                          : Json::array();
                if (list.is_array()) {
                    for (const Json& account : list) {
                        // The flag must be the number 1; a text "1" does not match. The search
                        // ends at the first default account, even when the user's own choice keeps
                        // it from being used.
                        if (account.is_object() && account.value("is_default", Json()) == Json(1)) {
                            if (!m_accountChosen)
                                setBankCard(account);
                            break;
                        }
                    }
                }
            } else if (reply) {
                // Only a reply with a bad status is reported. Without a reply nothing is shown,
                // and the form works on without a preselected account.
                Utils::showText(reply->msg);
            }
            setState();
        });
}

void MineAgenToCashPageState::setBankCard(const Json& account) {
    // The whole object is kept: accountLine shows its bank and card, and withdrawAct sends its id.
    m_account = account;
    setState();
}

// Updates the figures shown under the field. They are for display only, since the request reads
// the field again. An empty field or a 0 leaves both as they were, and so does the fee when the
// formula yields no figure.
void MineAgenToCashPageState::amountChanged() {
    bool ok = false;
    const qint64 amount = m_field->text().toLongLong(&ok);
    if (ok && amount > 0) {
        m_amount = amount;
        if (const auto fee = MineFeeFormula::feeFigure(m_formula, amount))
            m_fee = *fee;
    }
    refresh();
}

QString MineAgenToCashPageState::balanceText() const {
    return Utils::jsonText(m_balance);
}

QString MineAgenToCashPageState::balanceLine() const {
    return Utils::txt("ye") + QStringLiteral(": ") + balanceText() + Utils::txt("yu");
}

QString MineAgenToCashPageState::figuresLine() const {
    return Utils::txt("xhj") + Utils::txt("kc") + QString::number(m_fee) + QStringLiteral(" ") +
           Utils::txt("dzhj") + QStringLiteral(": ") + QString::number(m_amount) + Utils::txt("yu");
}

QString MineAgenToCashPageState::accountLine() const {
    if (!m_account.is_object())
        return Utils::txt("xztx");
    return Utils::jsonText(m_account, "bank") + QStringLiteral(" ") +
           Utils::subStringFour(Utils::jsonText(m_account, "card"));
}

QString MineAgenToCashPageState::submitText() const {
    return m_communityMode ? Utils::txt("fqtz") : Utils::txt("qrtx");
}

void MineAgenToCashPageState::openAccounts() {
    // The jump waits for unFocusNode to agree; on false the tap does nothing more.
    if (Utils::unFocusNode(this))
        Utils::hooks().jumpRoute(this, QStringLiteral("/minebankcardlistpage"));
}

// Checks the amount first and the account second, so the user sees one message at a time, and
// sends nothing before the dialog is confirmed.
void MineAgenToCashPageState::askWithdraw() {
    Utils::unFocusNode(this);
    const QString text = m_field ? m_field->text() : QString();
    bool ok = false;
    // A number too large for 64 bits also sets ok to false and is asked for again. Leading zeros
    // are fine: "007" is read as 7.
    const qint64 amount = text.toLongLong(&ok);
    // Only a whole positive amount is sent; an amount of 0 is asked for again like an empty one.
    if (text.isEmpty() || !ok || amount <= 0) {
        Utils::showText(Utils::txt("srje"));
        return;
    }
    if (!m_account.is_object()) {
        Utils::showText(Utils::txt("xzc"));
        return;
    }
    const QString content = Utils::txt("sftxd") + QStringLiteral("\n") + accountLine();
    // The dialog can outlive the page, so its confirm callback holds a guarded pointer instead of
    // this.
    QPointer<MineAgenToCashPageState> self(this);
    Utils::showDialog(
        [content] {
            auto* label = Utils::plainLabel({}, StyleTheme::font_gray_102_14);
            label->setWordWrap(true);
            label->setObjectName(QStringLiteral("cashConfirmText"));
            label->setAlignment(Qt::AlignCenter);
            label->setText(content);
            // Limits the text to three lines, with 2 pixels to spare: a line spacing of 18 gives
            // 18 * 3 + 2 = 56.
            label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 3 + 2);
            return label;
        },
        {.cancelTxt = Utils::txt("quxao"), .confirm = [self] {
             if (self)
                 self->withdrawAct();
         }});
}

// Relies on the checks in askWithdraw: it does not test the number again, and value() throws when
// m_account is not an object. Amount and account are read now, so the request carries what they
// hold at confirmation.
void MineAgenToCashPageState::withdrawAct() {
    const qint64 amount = m_field->text().toLongLong();
    const Json params = ApiCall::params({{"card_id", m_account.value("id", Json())},
                                         {"amount", amount},
                                         {"withdraw_from", m_communityMode ? 2 : 3}});
    auto* busy = new BusyRequest(Utils::txt("jzz"));
    QPointer<MineAgenToCashPageState> self(this);
    reqIncomeApplyWithdraw(params, busy, [self, busy](std::optional<RawResponseModel> reply) {
        // Finished before any return, so the overlay closes also when the page is gone or no reply
        // came.
        busy->finish();
        if (!self || !reply)
            return;
        if (reply->status == 1) {
            self->m_doneMessage = reply->msg;
            // Nothing here sets this back, so the page stays on the result until the user leaves
            // it.
            self->m_done = true;
            self->setState();
        } else {
            Utils::showText(reply->msg);
        }
    });
}

// Adds the link to the records on the right of the standard bar, but only once the rules have
// loaded and no error stands.
QWidget* MineAgenToCashPageState::appbar() {
    QWidget* bar = BaseWidgetState::appbar();
    auto* header = qobject_cast<PageHeader*>(bar);
    if (!header || m_ruleError || m_loading)
        return bar;
    auto* link = new TapBox(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/minecashrecordpage")); });
    link->setObjectName(QStringLiteral("cashRecordsLink"));
    link->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = Utils::plainLabel({}, StyleTheme::font_gray_153_14);
    label->setText(Utils::txt("txjl"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
    link->setFixedHeight(wi(44));
    header->setRight(link);
    return bar;
}

// Creates the form without its changing texts; refresh fills in balance, figures, account and
// rule. Labels are made anew on each call and their members then point to the new ones, unlike the
// amount field.
QWidget* MineAgenToCashPageState::buildForm() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    // The whole content takes taps, so one beside the field drops its focus.
    auto* content = new TapBox([this] { Utils::unFocusNode(this); });
    content->setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(wi(13), wi(15), wi(13), wi(20));
    column->setSpacing(wi(12));

    m_balanceLabel = Utils::plainLabel({}, StyleTheme::font_black_31_15_medium);
    m_balanceLabel->setObjectName(QStringLiteral("cashBalance"));
    column->addWidget(m_balanceLabel);
    auto* amountTitle = Utils::plainLabel({}, StyleTheme::font_black_31_14);
    amountTitle->setText(Utils::txt("txye"));
    column->addWidget(amountTitle);

    QHBoxLayout* fieldRow = nullptr;
    QWidget* fieldBox = greyBox(new QWidget, fieldRow);
    // The field is made once and kept at a new scale, with the amount typed.
    if (!m_field) {
        m_field = new QLineEdit;
        m_field->setObjectName(QStringLiteral("cashAmount"));
        m_field->setFrame(false);
        m_field->setPlaceholderText(Utils::txt("srje"));
        m_field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
        // Attached once together with the field; outside this block a further filter and
        // connection would be added to the kept field at each build.
        new InputFilter(m_field, QStringLiteral("[0-9]"), kAmountCap);
        connect(m_field, &QLineEdit::textChanged, this, [this] { amountChanged(); });
    }
    // Outside the block on purpose: a field kept from an earlier build also needs the font of the
    // current scale.
    StyleTheme::font_black_31_15.now().applyTo(m_field);
    fieldRow->addWidget(m_field, 1);
    column->addWidget(fieldBox);

    m_figuresLabel = Utils::plainLabel({}, StyleTheme::font_gray_102_13);
    m_figuresLabel->setObjectName(QStringLiteral("cashFigures"));
    column->addWidget(m_figuresLabel);

    QHBoxLayout* accountRow = nullptr;
    auto* accountTap = new TapBox([this] { openAccounts(); });
    accountTap->setCursor(Qt::PointingHandCursor);
    greyBox(accountTap, accountRow);
    // Has to remain the name that greyBox uses in its style rule, or this row loses its grey
    // background.
    accountTap->setObjectName(QStringLiteral("cashGreyBox"));
    m_accountLabel = Utils::plainLabel({}, StyleTheme::font_gray_153_14);
    m_accountLabel->setObjectName(QStringLiteral("cashAccount"));
    accountRow->addWidget(m_accountLabel, 1);
    accountRow->addWidget(new LocalPNG(QStringLiteral("ov_mine_arrow"), w(9), w(12)));
    column->addWidget(accountTap);

    auto* ruleTitle = Utils::plainLabel({}, StyleTheme::font_black_31_14_medium);
    ruleTitle->setText(Utils::txt("txgz"));
    column->addWidget(ruleTitle);
    m_ruleLabel = Utils::plainLabel({}, StyleTheme::font_gray_153_12);
    m_ruleLabel->setWordWrap(true);
    m_ruleLabel->setObjectName(QStringLiteral("cashRule"));
    column->addWidget(m_ruleLabel);
    // The layout adds its own spacing between the rule and the button, so it is taken off here: at
    // scale 1, 28 + 12 gives the wanted 40.
    column->addSpacing(wi(40) - column->spacing());
    auto* submit = new GradientButton(submitText(), 44, 5);
    submit->setObjectName(QStringLiteral("cashSubmit"));
    connect(submit, &QAbstractButton::clicked, this, [this] { askWithdraw(); });
    column->addWidget(submit);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* MineAgenToCashPageState::buildDone() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(wi(13), 0, wi(13), 0);
    column->setSpacing(0);
    column->addSpacing(wi(105));
    column->addWidget(new LocalPNG(QStringLiteral("ov_circle_post_success"), w(150), w(150)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(wi(40));
    m_doneLabel = Utils::plainLabel({}, StyleTheme::font_black_31_14);
    m_doneLabel->setWordWrap(true);
    m_doneLabel->setObjectName(QStringLiteral("cashDoneMessage"));
    m_doneLabel->setAlignment(Qt::AlignCenter);
    // Caps the server's message at ten lines so that a long one cannot push the back button far
    // down: a line spacing of 18 gives 182 pixels.
    m_doneLabel->setMaximumHeight(QFontMetrics(m_doneLabel->font()).lineSpacing() * 10 + 2);
    column->addWidget(m_doneLabel);
    column->addSpacing(wi(20));
    auto* back = new GradientButton(Utils::txt("fh"), 36, 18);
    back->setObjectName(QStringLiteral("cashDoneBack"));
    back->setFixedDesignWidth(120);
    connect(back, &QAbstractButton::clicked, this, [this] { finish(); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Builds form and result together, so a finished withdrawal only switches the stack. A body that
// already exists is returned as it is.
QWidget* MineAgenToCashPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    // The loading and error views stand in for the form only; the column stays beside it.
    auto* body = new QWidget;
    m_formStatus = new StatusStack(body);
    // Clears the error without touching m_loading, so refresh keeps the error view up until the
    // new reply decides.
    m_formStatus->setRetry([this] {
        m_ruleError = false;
        getWithDrawRule();
    });
    auto* views = new QWidget;
    m_views = new QStackedLayout(views);
    m_formView = buildForm();
    m_doneView = buildDone();
    m_views->addWidget(m_formView);
    m_views->addWidget(m_doneView);
    m_formStatus->setContent(views);
    return MineSideColumn::besideRightColumn(body, m_column);
}

// A state change only refills the existing widgets, so the typed amount and the scroll position
// survive it.
void MineAgenToCashPageState::render() {
    refresh();
}

QWidget* MineAgenToCashPageState::errorView() const {
    return m_formStatus ? m_formStatus->view(StatusStack::Status::Error) : nullptr;
}

// Brings the widgets in line with the state, and may be called at any time. The labels are made in
// the same pageBody call as m_formStatus, so the one check below covers them too.
void MineAgenToCashPageState::refresh() {
    if (!m_formStatus)
        return;
    // The error placeholder stays while its retry is on its way.
    m_errorShown = m_ruleError || (m_errorShown && m_loading);
    if (m_errorShown)
        m_formStatus->setStatus(StatusStack::Status::Error);
    else if (m_loading)
        m_formStatus->setStatus(StatusStack::Status::Loading);
    else
        m_formStatus->setStatus(StatusStack::Status::Content);
    // The result is part of the content, so it can be seen only while the status above is Content.
    m_views->setCurrentWidget(m_done ? m_doneView : m_formView);
    m_balanceLabel->setText(balanceLine());
    m_figuresLabel->setText(figuresLine());
    // The colour follows the text: blue for a chosen account, grey for the prompt to choose one.
    m_accountLabel->setText(accountLine());
    (m_account.is_object() ? StyleTheme::font_blue_30_14 : StyleTheme::font_gray_153_14)
        .now()
        .applyTo(m_accountLabel);
    m_ruleLabel->setText(m_rule);
    m_doneLabel->setText(m_doneMessage);
}
