/*
 * Runs an edit page whose type string picks its fields, checks and request: email, nickname,
 * invite or code. For email, sendCode() has a code sent, codeChanged() has the complete code
 * checked by the server, and dealPostData() binds the address once a code was accepted; the other
 * types go straight from the field to dealPostData(). render() draws the send label and the mark
 * from m_codeValid, m_sendingCode, m_countdown and m_timer, so it must follow a change to them.
 * Replies to sending and saving may outlive the page and reach it through a QPointer.
 */
#include "mine/mine_update_page.h"

#include "api/account_api.h"
#include "api/home_api.h"
#include "api/user_api.h"
#include "inputs/input_filter.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/pill_button.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr int kEmailCap = 30;
// Serves both as the cap of the code field and as the length at which the code is checked and the
// mark appears.
constexpr int kCodeLength = 6;
constexpr int kValueCap = 10;

QLineEdit* plainField(const QString& hint, const QString& pattern, int cap) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
    StyleTheme::font_black_31_14.now().applyTo(field);
    new InputFilter(field, pattern, cap);
    return field;
}

// A missing reply gives an empty text, so callers need not test for it before showing a message.
QString textOf(const std::optional<RawResponseModel>& reply) {
    return reply ? reply->msg : QString();
}

} // namespace

MineUpdatePage::MineUpdatePage(const QString& type, const QString& title, QWidget* parent)
    : BaseWidget(parent), m_type(type), m_title(title) {}

BaseWidgetState* MineUpdatePage::cState() {
    return new MineUpdatePageState;
}

bool MineUpdatePageState::emailLooksValid(const QString& email) {
    // Only the start is anchored: letters, digits or dots, an @, a host of letters and digits, a
    // dot and at least one letter must come first, and whatever follows is not looked at. A text
    // without a dot after the @ fails. Being static, the expression is built once.
    static const QRegularExpression start(
        QStringLiteral("^[a-zA-Z0-9.]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
    return start.match(email).hasMatch();
}

QString MineUpdatePageState::mode() const {
    return page<MineUpdatePage>()->type();
}

void MineUpdatePageState::onCreate() {
    const QString type = mode();
    // Nickname and email have titles of their own; other types, such as invite and code, show the
    // title given to the page.
    if (type == QLatin1String("nickname"))
        setAppTitle({.title = Utils::txt(QStringLiteral("xgnichen"))});
    else if (type == QLatin1String("email"))
        setAppTitle({.title = Utils::txt(QStringLiteral("bdyx"))});
    else
        setAppTitle({.title = page<MineUpdatePage>()->title()});
}

QWidget* MineUpdatePageState::fieldBox(QLineEdit* field) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("updateFieldBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#updateFieldBox{background:%1;border-radius:%2px;}")
                           .arg(StyleTheme::css(StyleTheme::gray242Color))
                           .arg(wi(3)));
    box->setFixedHeight(wi(40));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(wi(10), 0, wi(10), 0);
    row->setSpacing(wi(8));
    // The field takes the stretch, so what pageBody() adds to this layout afterwards, the mark and
    // the send link, sits at the right end.
    row->addWidget(field, 1);
    return box;
}

QWidget* MineUpdatePageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    const bool email = mode() == QLatin1String("email");
    const QString hint = Utils::txt(QStringLiteral("qsr")) + page<MineUpdatePage>()->title();
    auto* body = new TapBox([this] { Utils::unFocusNode(this); });
    body->setCursor(Qt::ArrowCursor);
    const int side = int(StyleTheme::singleMargin());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(side + wi(13), wi(20), side + wi(13), 0);
    column->setSpacing(0);
    // The fields are made once and kept at a new scale, with what the user typed.
    if (!m_field) {
        // Email has its own character set and a cap of 30; the other types share letters, digits
        // and ideographs with a cap of 10.
        m_field = email ? plainField(hint, InputFilter::emailCharacters(), kEmailCap)
                        : plainField(hint, InputFilter::lettersDigitsIdeographs(), kValueCap);
        m_field->setObjectName(QStringLiteral("updateField"));
        if (email) {
            m_code = plainField(Utils::txt(QStringLiteral("qsryzm")), InputFilter::lettersDigits(),
                                kCodeLength);
            m_code->setObjectName(QStringLiteral("updateCode"));
            connect(m_code, &QLineEdit::textChanged, this, [this] { codeChanged(); });
            // The mark is shown only beside a non-empty email, so edits of the email have to
            // redraw it as well.
            connect(m_field, &QLineEdit::textChanged, this, [this] { render(); });
        }
    }
    StyleTheme::font_black_31_14.now().applyTo(m_field);
    column->addWidget(fieldBox(m_field));
    if (email) {
        column->addSpacing(wi(15));
        StyleTheme::font_black_31_14.now().applyTo(m_code);
        QWidget* box = fieldBox(m_code);
        m_mark = new QLabel;
        m_mark->setObjectName(QStringLiteral("updateCodeMark"));
        m_mark->setAlignment(Qt::AlignCenter);
        m_mark->setFixedSize(wi(15), wi(15));
        box->layout()->addWidget(m_mark);
        auto* send = new TapBox([this] { sendCode(); });
        send->setObjectName(QStringLiteral("updateSendCode"));
        auto* sendRow = new QHBoxLayout(send);
        sendRow->setContentsMargins(0, 0, 0, 0);
        m_sendCode = new QLabel;
        m_sendCode->setTextFormat(Qt::PlainText);
        sendRow->addWidget(m_sendCode);
        box->layout()->addWidget(send);
        column->addWidget(box);
    }
    column->addSpacing(wi(50));
    auto* confirm = new PillButton(Utils::txt(QStringLiteral("quren")),
                                   QColor::fromRgba(StyleTheme::red246Color),
                                   StyleTheme::font_white_255_14.now());
    confirm->setObjectName(QStringLiteral("updateConfirm"));
    confirm->setMetrics(w(40), w(10), w(5));
    connect(confirm, &QAbstractButton::clicked, this, [this] { dealPostData(); });
    column->addWidget(confirm);
    column->addStretch(1);
    return body;
}

QString MineUpdatePageState::sendCodeText() const {
    if (m_sendingCode)
        return Utils::txt(QStringLiteral("fasz"));
    // A full count alone does not mean idle: just after a code went out the count is still
    // kCountdown, but the timer exists, so the number is shown. With 42 left the label reads 42
    // followed by the waiting text.
    return m_countdown == kCountdown && !m_timer
               ? Utils::txt(QStringLiteral("hqyzm"))
               : QString::number(m_countdown) + Utils::txt(QStringLiteral("mhcf"));
}

bool MineUpdatePageState::markShown() const {
    return m_code && m_code->text().size() == kCodeLength && !m_field->text().isEmpty();
}

void MineUpdatePageState::render() {
    // The types without a code field have nothing to draw here.
    if (!m_code || !m_sendCode)
        return;
    m_sendCode->setText(sendCodeText());
    (m_countdown == kCountdown && !m_sendingCode && !m_timer ? StyleTheme::font_red_246_13
                                                             : StyleTheme::font_gray_153_13)
        .now()
        .applyTo(m_sendCode);
    m_mark->setVisible(markShown());
    m_mark->setProperty("valid", m_codeValid);
    m_mark->setText(m_codeValid ? QStringLiteral("✔") : QStringLiteral("✖"));
    // A radius of half the side turns the square label into a disc; at a side of 15 it is 7. The
    // font does not go below 8 pixels however small the scale.
    m_mark->setStyleSheet(
        QStringLiteral("QLabel{color:white;background:%1;border-radius:%2px;"
                       "font-size:%3px;}")
            .arg(StyleTheme::css(m_codeValid ? StyleTheme::green45Color : StyleTheme::red246Color))
            .arg(wi(15) / 2)
            .arg(std::max(8, wi(10))));
}

void MineUpdatePageState::codeChanged() {
    const QString code = m_code->text();
    // The filter may set the text again while a change is handled: one change, one check.
    if (code == m_lastCode)
        return;
    m_lastCode = code;
    render();
    const QString email = m_field->text();
    // Five characters only redraw; the sixth sends the check, provided there is an email to check
    // the code against.
    if (code.size() != kCodeLength || email.isEmpty())
        return;
    reqValEmailCode(email, code, this, [this, code](std::optional<RawResponseModel> reply) {
        // An answer about a code that has been changed since says nothing about the new one.
        if (m_code->text() != code)
            return;
        // No reply counts as not valid, just like a status other than 1.
        m_codeValid = reply && reply->status == 1;
        render();
    });
}

void MineUpdatePageState::sendCode() {
    if (!emailLooksValid(m_field->text())) {
        Utils::showText(Utils::txt(QStringLiteral("qsrzqyx")));
        return;
    }
    // One code at a time: m_sendingCode covers the wait for the reply, the timer and the lowered
    // count cover the seconds after it. Without this a second tap would send another request.
    if (m_countdown < kCountdown || m_timer || m_sendingCode)
        return;
    m_sendingCode = true;
    render();
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("fasz")));
    QPointer<MineUpdatePageState> self(this);
    reqEmailCode(m_field->text(), busy, [self, busy](std::optional<RawResponseModel> reply) {
        // The busy request and the failure message do not depend on the page, so both are dealt
        // with before the test of self.
        busy->finish();
        const bool sent = reply && reply->status == 1;
        if (!sent)
            Utils::showText(textOf(reply));
        if (!self)
            return;
        // Sending until the countdown starts: a tap in between sends nothing.
        self->m_sendingCode = false;
        if (sent && !self->m_timer) {
            // The timer is a child of the state and goes with it, which is why the raw pointer
            // captured for tick() stays valid whenever it fires.
            self->m_timer = new QTimer(self);
            self->m_timer->setInterval(1000);
            connect(self->m_timer, &QTimer::timeout, self, [s = self.data()] { s->tick(); });
            self->m_timer->start();
        }
        self->render();
    });
}

void MineUpdatePageState::tick() {
    --m_countdown;
    // At a count of 1 this tick reaches 0, puts the full count back and drops the timer, which
    // makes the send link active again.
    if (m_countdown <= 0) {
        m_countdown = kCountdown;
        m_timer->stop();
        // This runs inside the timer's own timeout signal, so the timer is deleted later, not at
        // once. The pointer is cleared because sendCode() and sendCodeText() read a non-null
        // m_timer as a running countdown.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    render();
}

void MineUpdatePageState::dealPostData() {
    // One request from the tap to its reply.
    if (m_posting)
        return;
    const QString type = mode();
    const QString text = m_field->text();
    QPointer<MineUpdatePageState> self(this);
    if (type == QLatin1String("email")) {
        if (text.isEmpty()) {
            Utils::showText(Utils::txt(QStringLiteral("qsrzqyx")));
            return;
        }
        // Without an accepted code the button does nothing and shows no message; the cross beside
        // the field is the sign for the user.
        if (!m_codeValid)
            return;
        // A stored email that is not empty means the address is being replaced, which uses a
        // different request from binding a first one. A missing user counts as having none.
        const bool change = !BaseStore::instance().user().value_or(UserModel()).email.isEmpty();
        m_posting = true;
        auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
        const auto done = [self, busy, text](std::optional<RawResponseModel> reply) {
            busy->finish();
            if (self)
                self->m_posting = false;
            if (!reply || reply->status != 1) {
                Utils::showText(textOf(reply));
                return;
            }
            // The user is read again when the reply arrives, not kept from the tap, so other
            // changes made to the store in the meantime survive. The store is updated before the
            // test of self, so the new email is kept even when the page has gone.
            UserModel user = BaseStore::instance().user().value_or(UserModel());
            user.email = text;
            BaseStore::instance().setUser(user);
            if (!self)
                return;
            // Copied out because the dialog's builder keeps its own text and must not refer to the
            // reply, which ends with this handler.
            const QString msg = reply->msg;
            Utils::showDialog(
                [msg] { return Utils::dialogText(msg, StyleTheme::font_gray_102_14); },
                {.confirm =
                     [self] {
                         if (self)
                             self->finish();
                     },
                 .confirmTxt = Utils::txt(QStringLiteral("quren"))});
        };
        if (change)
            reqBindReEmail(text, m_code->text(), busy, done);
        else
            reqBindEmail(text, m_code->text(), busy, done);
        return;
    }
    const bool known = type == QLatin1String("nickname") || type == QLatin1String("invite") ||
                       type == QLatin1String("code");
    // Leaves before m_posting is set: with no request for an unknown type, no reply would ever
    // clear the flag.
    if (!known)
        return;
    if (text.isEmpty()) {
        Utils::showText(Utils::txt(QStringLiteral("qtxnrong")));
        return;
    }
    // Set only after the last early return; each of the three handlers below clears it first thing
    // after finishing the busy request, so a failed attempt can be repeated.
    m_posting = true;
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    if (type == QLatin1String("nickname")) {
        reqUpdateUserInfo(Json(text.toStdString()), std::nullopt, busy,
                          [self, busy, text](std::optional<RawResponseModel> reply) {
                              busy->finish();
                              if (self)
                                  self->m_posting = false;
                              if (reply && reply->status == 1) {
                                  // Only an accepted nickname reaches the store and closes the
                                  // page. A refusal shows the server's message and leaves the page
                                  // open with the typed text; a missing reply shows nothing.
                                  UserModel user =
                                      BaseStore::instance().user().value_or(UserModel());
                                  user.nickname = text;
                                  BaseStore::instance().setUser(user);
                                  Utils::showText(Utils::txt(QStringLiteral("cg")));
                                  if (self)
                                      self->finish();
                              } else if (reply && !reply->msg.isEmpty()) {
                                  Utils::showText(reply->msg);
                              }
                          });
    } else if (type == QLatin1String("invite")) {
        reqInvitation(text, busy, [self, busy, text](std::optional<RawResponseModel> reply) {
            busy->finish();
            if (self)
                self->m_posting = false;
            if (reply && reply->status == 1) {
                // Only a success records the inviter, while the server's message is shown for
                // either outcome. The page stays open.
                UserModel user = BaseStore::instance().user().value_or(UserModel());
                user.invited_by = text;
                BaseStore::instance().setUser(user);
            }
            if (reply && !reply->msg.isEmpty())
                Utils::showText(reply->msg);
        });
    } else {
        // Only the type "code" gets here, since unknown types have already returned. Nothing is
        // written to the store; the server's message is the whole result.
        reqOnExchange(text, busy, [self, busy](std::optional<RawResponseModel> reply) {
            busy->finish();
            if (self)
                self->m_posting = false;
            if (reply && !reply->msg.isEmpty())
                Utils::showText(reply->msg);
        });
    }
}
