/*
 * Shows the account form over a full-page picture and signs the user in, by login or by
 * registration. Both buttons run through sendAccount, which checks the fields, holds back a second
 * request, stores the token from the reply and then calls the step particular to that path. Login
 * loads the user info and finishes; registration opens a dialog whose confirmation copies the
 * share address and the account before finishing. sendAccount and the dialog hold the page through
 * a QPointer, because their replies can outlive it.
 */
#include "mine/mine_login_page.h"

#include "api/account_api.h"
#include "api/user_api.h"
#include "global/app_global.h"
#include "inputs/input_filter.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/screen_kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr int kFieldCap = 20;
// Applies to the account alone; fieldsReady accepts a password of any length but zero.
constexpr int kMinAccount = 6;

/// A picture covering the whole page.
class CoverPicture : public QWidget {
public:
    explicit CoverPicture(const QString& name) : m_name(name) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QSize own = LocalPNG::sourceSize(m_name);
        // A picture without a size cannot be fitted to the page, so nothing is painted.
        if (own.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        LocalPNG::draw(painter, LocalPNG::fitRect(own, rect(), BoxFit::Cover), m_name);
    }

private:
    QString m_name;
};

// Sets up what does not depend on the scale; the height, font and border come from sized() each
// time a body is built.
QLineEdit* formField(const QString& hint, bool obscured) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setFrame(false);
    if (obscured) {
        field->setEchoMode(QLineEdit::Password);
        // Asks an on-screen keyboard to hide the text, not to store it and not to offer
        // predictions from it.
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);
    }
    new InputFilter(field, InputFilter::lettersDigits(), kFieldCap);
    return field;
}

// The sizes of a form field at the window's scale as it is now.
QLineEdit* sized(QLineEdit* field) {
    field->setFixedHeight(wi(50));
    StyleTheme::font_black_31_15.now().applyTo(field);
    // The values follow the markers: border, radius, padding, colour. The border is at least one
    // pixel, since w(0.5) at a scale of 1 would be cut to 0 and vanish.
    field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:%1px solid "
                                        "%4;border-radius:%2px;padding:0 %3px;"
                                        "lineedit-password-character:8226;}")
                             .arg(std::max(1, int(w(0.5))))
                             .arg(wi(10))
                             .arg(wi(12))
                             .arg(StyleTheme::css(StyleTheme::gray102Color)));
    return field;
}

PillButton* redButton(const QString& text) {
    auto* button = new PillButton(text, QColor::fromRgba(StyleTheme::red246Color),
                                  StyleTheme::font_white_255_14.now());
    button->setMetrics(w(40), w(10), w(5));
    return button;
}

void storeToken(const QString& token) {
    AppGlobal::userToken = token;
    // Without a settings box the token is held in memory only and is gone when the program ends.
    if (AppGlobal::settingsBox)
        VexaToken::write(AppGlobal::settingsBox, token);
}

} // namespace

MineLoginPage::MineLoginPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineLoginPage::cState() {
    return new MineLoginPageState;
}

QString MineLoginPageState::accountClipboardText(const QString& shareUrl, const QString& account) {
    // Both labels are written even when a value is empty, as the share address is when the user
    // info could not be loaded.
    return QStringLiteral("回家地址：") + shareUrl + QStringLiteral(" 帐号：") + account;
}

QString MineLoginPageState::tokenOf(const Json& data) {
    // Data of any other type gives an empty token, which sendAccount handles as a failed sign-in.
    return data.is_string() ? QString::fromStdString(data.get<std::string>()) : QString();
}

void MineLoginPageState::onCreate() {
    setAppTitle({.lineColor = StyleTheme::clearColor});
}

QWidget* MineLoginPageState::backGroundView() {
    // Made at the first call; later calls give back the same widget.
    if (!m_back)
        m_back = new CoverPicture(QStringLiteral("ov_mine_login_bg"));
    return m_back;
}

QWidget* MineLoginPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QScrollArea;
    body->setFrameShape(QFrame::NoFrame);
    body->setWidgetResizable(true);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(body);
    // The viewport, the scroll area and the content all stay unfilled, so the picture behind the
    // form shows through.
    body->viewport()->setAutoFillBackground(false);
    body->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(StyleTheme::singleMargin());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(side, int(StyleTheme::topHeight()), side, wi(20));
    column->setSpacing(0);
    column->addWidget(new LocalPNG(QStringLiteral("ov_mine_login_logo"), w(240), w(217)), 0,
                      Qt::AlignHCenter);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(wi(40), 0, wi(40), 0);
    fields->setSpacing(0);
    // The fields are made once and kept at a new scale, with what the user typed.
    if (!m_account) {
        m_account = formField(Utils::txt(QStringLiteral("qsrzh")), false);
        m_account->setObjectName(QStringLiteral("loginAccount"));
        m_password = formField(Utils::txt(QStringLiteral("qsrmm")), true);
        m_password->setObjectName(QStringLiteral("loginPassword"));
        // Connected where the field is made, not on each build; otherwise one press of Return
        // would call userLogin several times after a rebuild.
        connect(m_password, &QLineEdit::returnPressed, this, [this] { userLogin(); });
    }
    // At a rebuild the kept field is taken over by the new layout, text included, and gets its
    // sizes for the current scale.
    fields->addWidget(sized(m_account));
    fields->addSpacing(wi(28));
    fields->addWidget(sized(m_password));
    fields->addSpacing(wi(28));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(wi(20));
    PillButton* registerButton = redButton(Utils::txt(QStringLiteral("zuche")));
    registerButton->setObjectName(QStringLiteral("registerButton"));
    // Unlike the fields, the buttons are new in each body, so they are connected on each build.
    connect(registerButton, &QAbstractButton::clicked, this, [this] { userRegister(); });
    PillButton* loginButton = redButton(Utils::txt(QStringLiteral("dneglu")));
    loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(loginButton, &QAbstractButton::clicked, this, [this] { userLogin(); });
    buttons->addWidget(registerButton, 1);
    buttons->addWidget(loginButton, 1);
    fields->addLayout(buttons);
    fields->addSpacing(wi(25));
    auto* heading = new QLabel(Utils::txt(QStringLiteral("wxts")));
    heading->setTextFormat(Qt::PlainText);
    StyleTheme::font_black_31_15_medium.now().applyTo(heading);
    fields->addWidget(heading);
    fields->addSpacing(wi(10));
    auto* tips = new QLabel(QStringLiteral("1.") + Utils::txt(QStringLiteral("zhty")) +
                            QStringLiteral("\n2.") + Utils::txt(QStringLiteral("zhte")) +
                            QStringLiteral("\n3.") + Utils::txt(QStringLiteral("zhts")));
    tips->setObjectName(QStringLiteral("loginTips"));
    tips->setTextFormat(Qt::PlainText);
    tips->setWordWrap(true);
    StyleTheme::font_gray_102_13.now().applyTo(tips);
    fields->addWidget(tips);
    column->addLayout(fields);
    column->addStretch(1);
    body->setWidget(content);
    return body;
}

bool MineLoginPageState::fieldsReady() {
    // The account is checked first and one message is shown at a time, with the same text as the
    // field's placeholder. Five characters are refused, six pass.
    if (m_account->text().size() < kMinAccount) {
        Utils::showText(Utils::txt(QStringLiteral("qsrzh")));
        return false;
    }
    if (m_password->text().isEmpty()) {
        Utils::showText(Utils::txt(QStringLiteral("qsrmm")));
        return false;
    }
    return true;
}

void MineLoginPageState::finishLogin() {
    // Login and registration both end here. The events after this call use no member of the page,
    // so they do not depend on what finish() leaves of it.
    finish();
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("login")));
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("rightBanner")));
}

void MineLoginPageState::userLogin() {
    // The two keys name the busy text and the message for a success that brings no token.
    sendAccount(&reqLoginByAccount, QStringLiteral("zzdl"), QStringLiteral("dlsb"),
                [](MineLoginPageState* self) {
                    // Shown even when the page has closed, because the token is stored by then;
                    // the user info is requested only while the page is there.
                    Utils::showText(Utils::txt(QStringLiteral("cgdl")));
                    if (self)
                        reqUserInfo(self, [self](std::optional<ResponseModel<UserModel>>) {
                            // Runs whatever the user info reply holds: the sign-in itself is
                            // already complete, so a failed load does not keep the user on this
                            // page.
                            self->finishLogin();
                        });
                });
}

void MineLoginPageState::userRegister() {
    sendAccount(&reqLoginByReg, QStringLiteral("zzzc"), QStringLiteral("zcsb"),
                [](MineLoginPageState* self) {
                    // The new account is signed in at this point, but the page stays open until
                    // the dialog is confirmed. If the page has gone, no dialog appears.
                    if (self)
                        self->showDialogBox();
                });
}

// `signedIn` is a plain function pointer, so the lambdas passed in can capture nothing; they get
// the page as their argument, null when it has been destroyed.
void MineLoginPageState::sendAccount(AccountRequest request, const QString& busyKey,
                                     const QString& noTokenKey,
                                     void (*signedIn)(MineLoginPageState* self)) {
    // The running request is tested first, so a repeated tap does nothing and shows no field
    // message either.
    if (m_sending || !fieldsReady())
        return;
    m_sending = true;
    // The reply's token is stored even when the page has closed meanwhile; the busy overlay
    // belongs to the request, so it closes with the reply whatever became of the page.
    auto* busy = new BusyRequest(Utils::txt(busyKey));
    QPointer<MineLoginPageState> self(this);
    request(m_account->text(), m_password->text(), busy,
            [self, busy, noTokenKey, signedIn](std::optional<RawResponseModel> reply) {
                // Filled only from a reply with status 1, so the data of a refused request is not
                // taken for a token.
                const QString token =
                    reply && reply->status == 1 ? tokenOf(reply->data) : QString();
                if (!reply || reply->status != 1 || token.isEmpty()) {
                    // A success without a token signs nobody in.
                    Utils::showText(!reply               ? QString()
                                    : reply->status != 1 ? reply->msg
                                                         : Utils::txt(noTokenKey));
                    // Released on failure only, so the user can try again. After a success it
                    // stays set, which keeps both buttons idle while the user info loads or the
                    // dialog is open.
                    if (self)
                        self->m_sending = false;
                } else {
                    // Stored before the next step, so the token is in AppGlobal by the time login
                    // asks for the user info.
                    storeToken(token);
                    signedIn(self.data());
                }
                // Reached from both branches and kept last, so the overlay stays until the reply
                // has been dealt with.
                busy->finish();
            });
}

void MineLoginPageState::showDialogBox() {
    QPointer<MineLoginPageState> self(this);
    Utils::showDialog(
        [] {
            // The markers are filled lowest first: plain text, size, highlighted text, colour.
            // Both texts are escaped because the label reads them as rich text.
            auto* text =
                new QLabel(QStringLiteral("%1<span style=\"color:%4;font-size:%2px;"
                                          "\">%3</span>")
                               .arg(Utils::txt(QStringLiteral("fzzhqbctx")).toHtmlEscaped())
                               .arg(DesktopExtension::sp(14))
                               .arg(Utils::txt(QStringLiteral("fzzhqbcqw")).toHtmlEscaped())
                               .arg(StyleTheme::css(StyleTheme::orange255Color)));
            text->setObjectName(QStringLiteral("registerDialogText"));
            text->setTextFormat(Qt::RichText);
            text->setWordWrap(true);
            StyleTheme::font_gray_102_12.now().applyTo(text);
            return text;
        },
        {.confirm =
             [self] {
                 // The dialog can outlast the page; without the page there is no account to copy
                 // and nothing to finish.
                 if (!self)
                     return;
                 auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
                 // The request is made on the busy overlay and not on the page, so the overlay is
                 // closed even when the page goes first.
                 reqUserInfo(busy, [self, busy](std::optional<ResponseModel<UserModel>> reply) {
                     // A failed reply or a user without share data leaves the address empty; the
                     // account is still copied and the page still finishes.
                     const QString shareUrl =
                         reply && reply->data.share ? reply->data.share->share_url : QString();
                     const QString account = self ? self->m_account->text() : QString();
                     // The clipboard is written only while the page exists, since the account is
                     // read from its field.
                     if (self)
                         QGuiApplication::clipboard()->setText(
                             accountClipboardText(shareUrl, account));
                     // Finishing is left to the callback given with the message, so closing the
                     // page follows from the message and not directly from the reply.
                     Utils::showText(Utils::txt(QStringLiteral("zccgdl")), {.call = [self] {
                                         if (!self)
                                             return;
                                         // The page is the timer's context object, so if it is
                                         // destroyed within the 100 milliseconds the call is
                                         // dropped.
                                         QTimer::singleShot(100, self, [self] {
                                             if (self)
                                                 self->finishLogin();
                                         });
                                     }});
                     busy->finish();
                 });
             },
         .confirmTxt = Utils::txt(QStringLiteral("fzzhqbc"))});
}
