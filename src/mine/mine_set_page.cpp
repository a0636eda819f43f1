/*
 * Shows the account settings as a column of tappable rows with a logout button below, and carries
 * out their actions. The account data belongs to `BaseStore`: its change signal asks for a new
 * render, and `refresh` copies the user into the widgets that `pageBody` made, so the body has to
 * exist first. Changing the picture and logging out hang their requests on a `BusyRequest` instead
 * of the page, so they run to their end after the page has closed. Callbacks that do touch the
 * page check a QPointer first.
 */
#include "mine/mine_set_page.h"

#include "api/user_api.h"
#include "global/app_global.h"
#include "images/image_box.h"
#include "images/netimage_tool.h"
#include "inputs/file_picker.h"
#include "net/network_http.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/local_png.h"
#include "overlays/login_gate.h"
#include "overlays/toasts.h"
#include "shell/update_sysalert.h"
#include "store/base_store.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "util/utils_platform.h"
#include "widgets/elided_label.h"
#include "widgets/pill_button.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// A token that was not stored reads as an empty string, which `refresh` takes as not logged in.
QString storedToken() {
    return VexaToken::read(AppGlobal::settingsBox).value_or(QString());
}

} // namespace

MineSetPage::MineSetPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSetPage::cState() {
    return new MineSetPageState;
}

// Drops the dots and reads the remaining digits as one number, so "1.2.3" becomes 123. Text with
// no digits, or with any character other than 0 to 9 and dots, gives no number.
std::optional<qint64> MineSetPageState::versionNumber(const QString& version) {
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    // A qint64 holds any number of 18 digits, so the conversion at the end cannot overflow.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return digits.toLongLong();
}

// With "1.2.4" on the server and "1.2.3" here, 123 is less than 124 and the outcome is `Update`.
// Equal or higher numbers give `Latest`, and a version that cannot be read on either side gives
// `Nothing`.
MineSetPageState::VersionOutcome MineSetPageState::compareVersions(const QString& server,
                                                                   const QString& program) {
    const auto serverNumber = versionNumber(server);
    const auto programNumber = versionNumber(program);
    if (!serverNumber || !programNumber)
        return VersionOutcome::Nothing;
    return *programNumber < *serverNumber ? VersionOutcome::Update : VersionOutcome::Latest;
}

void MineSetPageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("gerensz"))});
    // The rows thereby follow changes made elsewhere, for instance on the pages that the nickname
    // and email rows open. With `this` as context the connection ends with the state.
    connect(&BaseStore::instance(), &BaseStore::changed, this, [this] { setState(); });
}

// Makes a row with a title, a value, an arrow and a line beneath. The value label starts empty and
// is named `name` plus "Value"; `pageBody` finds it by that name, so the suffix must stay the same
// in both places.
QWidget* MineSetPageState::setupItem(const QString& title, const QString& name,
                                     std::function<void()> onTap) {
    auto* item = new TapBox(std::move(onTap));
    item->setObjectName(name);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(wi(18), wi(18), wi(18), wi(18));
    column->setSpacing(wi(10));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(Utils::plainLabel(title, StyleTheme::font_black_31_15));
    row->addStretch(1);
    // A long value ends in an ellipsis rather than being cut at its start.
    auto* value = new ElidedLabel;
    value->setTextStyle(StyleTheme::font_gray_153_14.now());
    value->setObjectName(name + QStringLiteral("Value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFixedWidth(wi(100));
    row->addWidget(value);
    row->addSpacing(int(w(3.5)));
    row->addWidget(new LocalPNG(QStringLiteral("ov_mine_parrow"), w(25), w(25)));
    column->addLayout(row);
    auto* line = new QWidget;
    // At scale 1 half a unit would be cut to 0 pixels and the line would vanish, hence the minimum
    // of 1.
    line->setFixedHeight(std::max(1, int(w(0.5))));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(StyleTheme::gray230Color));
    line->setPalette(palette);
    column->addWidget(line);
    return item;
}

// Builds the widgets once per body and keeps pointers to those that `refresh` fills. An already
// built body is returned as it is.
QWidget* MineSetPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    m_body = new QWidget;
    const int side = int(StyleTheme::singleMargin());
    auto* outer = new QVBoxLayout(m_body);
    outer->setContentsMargins(side, 0, side, wi(40));
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, wi(20), 0, 0);
    column->setSpacing(0);

    auto* avatar = new TapBox([this] { changeAvatar(); });
    avatar->setObjectName(QStringLiteral("setAvatar"));
    auto* avatarColumn = new QVBoxLayout(avatar);
    avatarColumn->setContentsMargins(0, 0, 0, 0);
    avatarColumn->setSpacing(wi(10));
    // Starts without an address; `refresh` sets the user's picture.
    m_avatar = new NetImageTool(QString(), w(90), w(90), BoxFit::Cover, w(45));
    m_avatar->setObjectName(QStringLiteral("setAvatarPicture"));
    avatarColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    auto* change =
        Utils::plainLabel(Utils::txt(QStringLiteral("xgtx")), StyleTheme::font_gray_102_14);
    avatarColumn->addWidget(change, 0, Qt::AlignHCenter);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    column->addSpacing(wi(20));

    column->addWidget(
        setupItem(Utils::txt(QStringLiteral("pnch")), QStringLiteral("setNickname"), [this] {
            // The row's title is the last part of the route, behind the name of the field to edit.
            Utils::hooks().jumpRoute(this, QStringLiteral("/mineupdatepage/nickname/") +
                                               Utils::txt(QStringLiteral("pnch")));
        }));
    column->addWidget(setupItem(Utils::txt(QStringLiteral("yxmail")), QStringLiteral("setEmail"),
                                [this] { emailAction(); }));
    column->addWidget(setupItem(Utils::txt(QStringLiteral("qchc")), QStringLiteral("setCache"),
                                [this] { clearCache(); }));
    QWidget* version = setupItem(Utils::txt(QStringLiteral("dgqbb")), QStringLiteral("setVersion"),
                                 [this] { checkVersion(); });
    // The program's version does not change while it runs, so it is set once here and `refresh`
    // leaves it alone.
    version->findChild<ElidedLabel*>(QStringLiteral("setVersionValue"))
        ->setText(AppGlobal::appinfoValue(QStringLiteral("version")));
    column->addWidget(version);
    column->addStretch(1);
    // The search goes through the children of `content`, so it has to come after the rows were
    // added to the column, which made them its children. `refresh` uses both pointers without a
    // null check.
    m_nickname = content->findChild<ElidedLabel*>(QStringLiteral("setNicknameValue"));
    m_email = content->findChild<ElidedLabel*>(QStringLiteral("setEmailValue"));
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The button is added to the outer layout, not to the scrolled content, so it stays in view at
    // the bottom.
    m_logout = new PillButton(Utils::txt(QStringLiteral("tcdl")),
                              QColor::fromRgba(StyleTheme::red246Color),
                              StyleTheme::font_white_255_16.now());
    m_logout->setObjectName(QStringLiteral("setLogout"));
    m_logout->setMetrics(w(49), w(10), w(3));
    connect(m_logout, &QAbstractButton::clicked, this, [this] { logout(); });
    outer->addWidget(m_logout);
    return m_body;
}

void MineSetPageState::render() {
    refresh();
}

// Without a user in the store an empty model stands in, which clears the picture and the nickname.
// An empty email is replaced by a hint text.
void MineSetPageState::refresh() {
    const UserModel user = BaseStore::instance().user().value_or(UserModel());
    m_avatar->setUrl(user.thumb);
    m_nickname->setText(user.nickname);
    m_email->setText(user.email.isEmpty() ? Utils::txt(QStringLiteral("yxbond")) : user.email);
    // Whether the button shows depends on the stored token, not on the user in the store.
    m_logout->setVisible(!storedToken().isEmpty());
}

// Picks a file, uploads it, then writes its path to the profile. The page is needed only until the
// file has been chosen; after that the callbacks use nothing but `busy` and the store.
void MineSetPageState::changeAvatar() {
    QPointer<MineSetPageState> self(this);
    FilePicker::pick(this, FilePicker::Kind::Picture, [self](std::optional<PickedFile> file) {
        if (!self || !file || Utils::pngLimitSize(file->path))
            return;
        // The upload and the profile change hold the busy overlay themselves: the new avatar
        // reaches the store even when the page has closed meanwhile.
        auto* busy = new BusyRequest(Utils::txt(QStringLiteral("scz")));
        NetworkHttp::xfileUploadImage(*file, busy, [busy](std::optional<Json> reply) {
            // `value()` throws on anything that is not an object, so that is tested first. The
            // test for a string lets the path be read below without an exception.
            const bool uploaded = reply && reply->is_object() &&
                                  reply->value("code", Json()) == 1 &&
                                  reply->value("msg", Json()).is_string();
            if (!uploaded) {
                const Json msg = reply && reply->is_object() ? reply->value("msg", Json()) : Json();
                // The server's message is shown when it is a string with content, otherwise a
                // fixed word.
                Utils::showText(msg.is_string() && !msg.get<std::string>().empty()
                                    ? QString::fromStdString(msg.get<std::string>())
                                    : QStringLiteral("failed"));
                busy->finish();
                return;
            }
            const QString path = QString::fromStdString((*reply)["msg"].get<std::string>());
            // The profile request gets the bare path, while the store further down gets the path
            // with the image base in front.
            reqUpdateUserInfo(std::nullopt, Json(path.toStdString()), busy,
                              [busy, path](std::optional<RawResponseModel> update) {
                                  busy->finish();
                                  if (update && update->status == 1) {
                                      // The user is read again when the answer comes instead of
                                      // being kept from the start, so that changes made in the
                                      // meantime are not overwritten.
                                      UserModel user =
                                          BaseStore::instance().user().value_or(UserModel());
                                      user.thumb = AppGlobal::imgBase + path;
                                      BaseStore::instance().setUser(user);
                                  } else {
                                      Utils::showText(update ? update->msg : QString());
                                  }
                              });
        });
    });
}

// There are three ways out: without a user name the login dialog, without an email straight to the
// edit page, and with an email already set a confirmation before that page.
void MineSetPageState::emailAction() {
    const UserModel user = BaseStore::instance().user().value_or(UserModel());
    if (user.username.isEmpty()) {
        loginRequiredDialog(this);
        return;
    }
    const QString route =
        QStringLiteral("/mineupdatepage/email/") + Utils::txt(QStringLiteral("yxmail"));
    if (user.email.isEmpty()) {
        Utils::hooks().jumpRoute(this, route);
        return;
    }
    // The dialog's answer can come after the page has gone, so the confirm action checks `self`
    // before it navigates.
    QPointer<MineSetPageState> self(this);
    Utils::showDialog(
        [] {
            return Utils::dialogText(Utils::txt(QStringLiteral("nybdgh")),
                                     StyleTheme::font_gray_102_14);
        },
        {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
         .confirm =
             [self, route] {
                 if (self)
                     Utils::hooks().jumpRoute(self, route);
             },
         .confirmTxt = Utils::txt(QStringLiteral("quren"))});
}

void MineSetPageState::clearCache() {
    // The server's answer is not looked at: the callback is empty, and the message the user sees
    // depends only on the local image box.
    reqClearCached(this, {});
    // Success is only told when the box was emptied.
    const auto done = [](bool cleared) {
        Utils::showText(Utils::txt(cleared ? QStringLiteral("qhcg") : QStringLiteral("qchcsb")));
    };
    // When there is no image box nothing can be emptied, so this counts as a failure.
    if (!AppGlobal::imageCacheBox) {
        done(false);
        return;
    }
    // A limit below any size empties the box whatever it holds.
    ImageBox::instance().clearIfLarger(*AppGlobal::imageCacheBox, -1, this, done);
}

// Compares the version in the stored configuration with the running one and offers an update only
// when the server's is higher. No request is made here.
void MineSetPageState::checkVersion() {
    const auto& config = BaseStore::instance().config();
    const std::optional<VersionModel> notice = config ? config->versionMsg : std::nullopt;
    // Without a notice there is nothing to update to, whatever the program's number.
    const QString server = notice ? notice->version : QStringLiteral("100");
    const QString program = AppGlobal::appinfoValue(QStringLiteral("version"));
    // A notice with a version that cannot be read ends without any message.
    const VersionOutcome outcome =
        notice ? compareVersions(server, program) : VersionOutcome::Latest;
    switch (outcome) {
    case VersionOutcome::Nothing:
        return;
    case VersionOutcome::Latest:
        Utils::showText(QStringLiteral("您当前已是最新版本"));
        return;
    case VersionOutcome::Update:
        break;
    }
    // From here on `notice` is set, because `Update` can come only from the comparison. The
    // configuration may still lack its settings, in which case the addresses are those of a
    // default model.
    const BconfModel settings = config && config->config ? *config->config : BconfModel();
    // Copied because the alert's buttons are pressed after this function has returned and its
    // locals are gone; the captures below copy their addresses for the same reason.
    const QString apk = notice->apk;
    UpdateSysAlert::showUpdateAlert(
        [] {}, [apk] { Utils::openURL(apk); },
        [solution = settings.solution] { Utils::openURL(solution); }, notice->must == 1,
        [site = settings.office_site] { Utils::openURL(site); }, notice->tips);
}

// The steps are nested so that their order holds: clear the cache on the server, drop the token,
// request the user again, then tell the program.
void MineSetPageState::logout() {
    if (m_loggingOut)
        return;
    // Keeps a second click from starting another logout. The callbacks do not reset it, as the
    // page closes itself at the end.
    m_loggingOut = true;
    QPointer<MineSetPageState> self(this);
    // Once started the logout runs to its end, also when the page has been closed meanwhile:
    // the token goes, the guest is requested and the program is told.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("tuichz")));
    // The answer is ignored, so a failed request does not keep the user logged in.
    reqClearCached(busy, [self, busy](std::optional<RawResponseModel>) {
        // The token is dropped both in memory and in the settings, and before `reqUserInfo`, so
        // that the next request finds neither. Otherwise the logged-in user could be fetched
        // again.
        AppGlobal::userToken.clear();
        if (AppGlobal::settingsBox)
            VexaToken::remove(AppGlobal::settingsBox);
        reqUserInfo(busy, [self, busy](std::optional<ResponseModel<UserModel>>) {
            busy->finish();
            // Only closing the page depends on its being there; the two events are fired in either
            // case, after the busy overlay has ended.
            if (self)
                self->finish();
            UtilEventbus::instance().fire(EventbusClass(QStringLiteral("logout")));
            UtilEventbus::instance().fire(EventbusClass(QStringLiteral("rightBanner")));
        });
    });
}
