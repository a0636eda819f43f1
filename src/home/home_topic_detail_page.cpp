/*
 * Builds the screen of one post on top of ContentDetailState: the author bar, the dated HTML body
 * with its adverts, the club purchase and the sending of comments. The bar, the body and the join
 * request share m_data. fillBody marks the post as loaded, which lets appbar replace its bare back
 * button with the full author row. A successful join writes the new fan flag and content into
 * m_data, then refreshes the gallery, the HTML view and the bar. Closing a loaded post fires its
 * fan flag on the event bus.
 */
#include "home/home_topic_detail_page.h"

#include "api/community_api.h"
#include "api/payment_api.h"
#include "cards/utils_subscript.h"
#include "cards/utils_views.h"
#include "home/detail/detail_rules.h"
#include "html_body/html_body_view.h"
#include "images/netimage_tool.h"
#include "inputs/focus_node.h"
#include "model/user_model.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "store/util_eventbus.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_hooks.h"
#include "util/utils_html.h"
#include "util/utils_links.h"
#include "util/utils_platform.h"
#include "widgets/divider_line.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;
using DetailRules::integer;
using DetailRules::text;

namespace {

// The author's avatar in the post's bar: the round picture inside a 1-unit ring of the red
// gradient.
class RingAvatar : public QWidget {
public:
    // The picture is inset by the ring on each side and its corner radius is half its side, which
    // makes it round. With a widget 30 pixels wide and a ring of 1, the picture is 28 wide with a
    // radius of 14.
    RingAvatar(const Json& author, double side) {
        setObjectName(QStringLiteral("authorAvatar"));
        setFixedSize(wi(side), wi(side));
        // At least one pixel, so the ring does not vanish when a scaled unit rounds down to 0.
        const int ring = std::max(1, wi(1));
        const int inner = width() - 2 * ring;
        (new NetImageTool(Utils::getPICURL(author), inner, inner, BoxFit::Cover, inner / 2.0, this))
            ->setGeometry(ring, ring, inner, inner);
        // Clicks pass through to the tap box around the avatar, so the picture opens the author's
        // page just as the name does.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Paints a full disc. The child picture covers its middle and leaves the ring visible.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(StyleTheme::gradRed.get());
        p.drawEllipse(rect());
    }
};

// Takes the "user" object of a post, or an empty object when it is missing or of another type, and
// passes it through UserModel. The raw object is kept when the model can't be made from it.
Json authorOf(const Json& data) {
    const Json user = data.is_object() && data.contains("user") && data["user"].is_object()
                          ? data["user"]
                          : Json::object();
    const auto model = UserModel::fromJson(user);
    return model ? model->toJson() : user;
}

} // namespace

HomeTopicDetailPage::HomeTopicDetailPage(const QString& id, QWidget* parent)
    : BaseWidget(parent), m_id(id.isEmpty() ? QStringLiteral("0") : id) {}

BaseWidgetState* HomeTopicDetailPage::cState() {
    return new HomeTopicDetailState(m_id);
}

HomeTopicDetailState::HomeTopicDetailState(const QString& id)
    : ContentDetailState(DetailKind::post, id) {}

// A time read as 5 March 2024 gives "2024/03/05"; text that can't be read gives an empty string.
QString HomeTopicDetailState::dateText(const QString& created) {
    const std::optional<QDateTime> time = Utils::readDateTime(created);
    return time ? time->toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString HomeTopicDetailState::bodyHtml() const {
    return text(m_data, "content");
}

// Returns the kept bar while its stamp is unchanged and builds a new one otherwise. After loading,
// only a change of "is_fans" leads to a rebuild, so other edits to m_data don't show in a bar that
// is already built.
QWidget* HomeTopicDetailState::appbar() {
    // 0 before loading, 1 for a loaded post of a non-fan, 2 for a fan. The added 1 keeps "loaded,
    // not a fan" apart from "not loaded". m_barVersion starts at -1, so the first call builds the
    // bar.
    const int stamp = m_loaded ? integer(m_data, "is_fans") + 1 : 0;
    if (m_bar && m_barVersion == stamp)
        return m_bar;
    m_barVersion = stamp;
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("postBar"));
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(0, int(StyleTheme::topHeight()), 0, 0);
    v->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(wi(13), 0, wi(13), 0);
    row->setSpacing(wi(5));
    QPointer<HomeTopicDetailState> self(this);
    auto* back = new TapBox([self] {
        if (self)
            self->finish();
    });
    back->setFixedSize(wi(22), wi(40));
    (new LocalPNG(QStringLiteral("ov_nav_back"), w(17), w(17), BoxFit::Contain, back))
        ->setGeometry(0, (wi(40) - wi(17)) / 2, wi(17), wi(17));
    row->addWidget(back);
    // The old pointer belongs to the previous bar. It is cleared here because the new bar may have
    // no club button to replace it.
    m_club = nullptr;
    if (m_loaded) {
        const Json author = authorOf(m_data);
        const qint64 aff = integer(author, "aff");
        auto* who = new TapBox([self, aff] {
            if (self)
                Utils::hooks().jumpRoute(self, QStringLiteral("/mineotherusercenter/") +
                                                   QString::number(aff));
        });
        auto* wl = new QHBoxLayout(who);
        wl->setContentsMargins(0, 0, 0, 0);
        wl->setSpacing(wi(5));
        wl->addWidget(new RingAvatar(author, 30));
        auto* name = new QHBoxLayout;
        name->setSpacing(wi(2));
        name->addWidget(
            Utils::plainLabel(text(author, "nickname"), StyleTheme::font_black_31_14.get()));
        if (integer(author, "auth_status") == 1) {
            auto* mark = new LocalPNG(QStringLiteral("ov_check_circle"), w(12), w(12));
            mark->setObjectName(QStringLiteral("verifiedMark"));
            name->addWidget(mark);
        }
        wl->addLayout(name);
        row->addWidget(who);
        row->addStretch(1);
        // A club id below 1 means that the author has no club: no button is made and clubButton()
        // stays null.
        if (integer(author, "post_club_id") >= 1) {
            const bool fan = integer(m_data, "is_fans") == 1;
            const qint64 postId = integer(m_data, "id");
            // The post id and the author are copied into the handler, so a tap uses the values
            // from when the bar was built.
            m_club = new TapBox([self, postId, author] {
                if (self)
                    self->getSubscrip(postId, author);
            });
            m_club->setObjectName(fan ? QStringLiteral("clubJoined") : QStringLiteral("clubJoin"));
            m_club->setFixedSize(wi(60), wi(26));
            auto* cl = new QHBoxLayout(m_club);
            cl->setContentsMargins(0, 0, 0, 0);
            auto* t = Utils::plainLabel(
                Utils::txt(fan ? QStringLiteral("ydyue") : QStringLiteral("dyue")),
                fan ? StyleTheme::font_gray_153_14.get() : StyleTheme::font_red_246_14.get());
            t->setAlignment(Qt::AlignCenter);
            // The radius is half the button's height of 26 units, which gives the border round
            // ends.
            t->setStyleSheet(
                QStringLiteral("border:1px solid %1; border-radius:%2px;")
                    .arg(StyleTheme::css(fan ? StyleTheme::gray153Color : StyleTheme::red246Color))
                    .arg(wi(13)));
            cl->addWidget(t);
            row->addWidget(m_club);
        }
    } else {
        row->addStretch(1);
    }
    v->addLayout(row);
    v->addSpacing(wi(5));
    v->addWidget(new DividerLine(QColor::fromRgba(StyleTheme::gray245Color), w(1)));
    m_bar = bar;
    return bar;
}

void HomeTopicDetailState::fillBody(QVBoxLayout* into) {
    // Set before setState so that the bar built next sees a loaded post and shows its author.
    m_loaded = true;
    setState();
    into->addSpacing(wi(15));
    const QString date = dateText(text(m_data, "created_at"));
    into->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("fbsj")) + QStringLiteral("  ") + date,
                          StyleTheme::font_gray_153_12.get()));
    into->addSpacing(wi(20));
    HtmlBodyView* body = makeHtmlView(bodyHtml(), true);
    QPointer<HomeTopicDetailState> self(this);
    body->onLockedVideo = [self] {
        if (self)
            self->lockedVideo();
    };
    into->addWidget(body);
    // Both adverts are optional. A missing key gives a null value, which fails the object test
    // like any other wrong type.
    const Json qun = m_data.value("qun_ad", Json());
    const Json red = m_data.value("redbag_ad", Json());
    if (!qun.is_object() && !red.is_object())
        return;
    into->addSpacing(wi(20));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The helper itself borrows the local variables, but the tap handler holds its own copies of
    // the advert and the guarded pointer, because it runs long after this function has returned.
    const auto column = [&](const Json& ad) {
        auto* tap = new TapBox([self, ad] {
            // The advert's route opens only when unFocusNode returns true.
            if (self && Utils::unFocusNode(self))
                Utils::openRoute(self, ad);
        });
        auto* v = new QVBoxLayout(tap);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(wi(10));
        v->addWidget(new NetImageTool(Utils::getPICURL(ad), w(120), w(120)));
        v->addWidget(Utils::plainLabel(text(ad, "title"), StyleTheme::font_black_31_16.get()));
        return tap;
    };
    if (qun.is_object())
        row->addWidget(column(qun));
    // Two adverts get equal stretches before, between and after them. A single one has only the
    // outer two and sits in the middle.
    if (qun.is_object() && red.is_object())
        row->addStretch(1);
    if (red.is_object())
        row->addWidget(column(red));
    row->addStretch(1);
    into->addLayout(row);
}

// Asks before starting the club purchase. The post id and the author are read from m_data when the
// user confirms, not when the dialog opens.
void HomeTopicDetailState::lockedVideo() {
    QPointer<HomeTopicDetailState> self(this);
    Utils::showDialog(
        [] {
            return Utils::dialogText(Utils::txt(QStringLiteral("qsrtcjgr")),
                                     StyleTheme::font_gray_102_14.get());
        },
        {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
         .confirm =
             [self] {
                 if (self)
                     self->getSubscrip(integer(self->m_data, "id"), authorOf(self->m_data));
             },
         .confirmTxt = Utils::txt(QStringLiteral("quren"))});
}

// Runs its checks in order: the user's own club gives a toast, an existing fan gets no response,
// and only then does the purchase sheet open. The sheet's callback supplies the club owner's id,
// the chosen type and the balance after payment for the join request.
void HomeTopicDetailState::getSubscrip(qint64 postId, const Json& author) {
    const auto& me = BaseStore::instance().user();
    if (me && me->aff == integer(author, "aff")) {
        Utils::showText(Utils::txt(QStringLiteral("bdyuezj")));
        return;
    }
    if (integer(m_data, "is_fans") == 1)
        return;
    QPointer<HomeTopicDetailState> self(this);
    Json item = Json::object();
    item["user"] = author;
    Utils::showAlertSubscript(
        this, item, [self, postId](qint64 aff, const QString& type, qint64 balanceAfter) {
            auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
            reqJoinClub(aff, Json(type.toStdString()), postId, balanceAfter, busy,
                        [busy, self](std::optional<RawResponseModel> reply) {
                            // The overlay is closed and a failure is reported before the page is
                            // checked, so both still happen when the page has been closed
                            // meanwhile.
                            busy->finish();
                            if (!reply || reply->status != 1) {
                                Utils::showText(reply ? reply->msg : QString());
                                return;
                            }
                            if (!self)
                                return;
                            self->m_data["is_fans"] = 1;
                            // Content that is missing or not a string is stored as an empty
                            // string, so the body always has text to read, if only an empty one.
                            const Json content = reply->data.is_object()
                                                     ? reply->data.value("content", Json(""))
                                                     : Json("");
                            self->m_data["content"] = content.is_string() ? content : Json("");
                            // The gallery follows the unlocked body.
                            self->getImgStrList(self->bodyHtml());
                            if (HtmlBodyView* view = self->htmlView())
                                view->setHtml(self->bodyHtml());
                            // The fan flag is now 1, so the bar's stamp goes from 1 to 2 and the
                            // club button is rebuilt in its joined form.
                            self->setState();
                        });
        });
}

// A reply to comment 57 is sent as post "0", comment "57" and without media; a comment on post 12
// goes out as post "12", comment "0" with its media list. Reply mode ends before the request
// starts, so a failed reply does not bring it back.
void HomeTopicDetailState::sendFromBar(const QString& t, const QString& medias) {
    if (m_isReply) {
        const QString target = m_replyId;
        m_isReply = false;
        m_inputHint = Utils::txt(QStringLiteral("wyddxf"));
        applyReplyMode();
        inputTxt(QStringLiteral("0"), target, t, QString());
    } else {
        inputTxt(text(m_data, "id"), QStringLiteral("0"), t, medias);
    }
}

void HomeTopicDetailState::inputTxt(const QString& postId, const QString& commentId,
                                    const QString& t, const QString& medias) {
    // An empty media list may arrive as an empty string or as the JSON text "[]". With no text
    // either, nothing is sent.
    const bool noMedia = medias.isEmpty() || medias == QStringLiteral("[]");
    if (t.isEmpty() && noMedia) {
        resetXcfocusNode();
        return;
    }
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("fbioz")));
    QPointer<HomeTopicDetailState> self(this);
    reqPostReplayComment(Json(postId.toStdString()), Json(commentId.toStdString()),
                         Json(t.toStdString()), Json(medias.toStdString()), busy,
                         [busy, self](std::optional<RawResponseModel> reply) {
                             busy->finish();
                             // The server's message is shown for success and failure alike;
                             // without a reply the text is empty.
                             Utils::showText(reply ? reply->msg : QString());
                             if ((!reply || reply->status != 1) && self)
                                 self->resetXcfocusNode();
                         });
}

// Fires the fan flag with the post's id, so that listeners can tell which post it belongs to. This
// happens on each close of a loaded post, whether or not the club was joined here.
void HomeTopicDetailState::onDestroy() {
    if (m_focus)
        m_focus->unfocus();
    // Only a loaded post has values to tell the feeds.
    if (!m_loaded)
        return;
    Json data = Json::object();
    data["is_fans"] = integer(m_data, "is_fans");
    data["id"] = m_data.value("id", Json(0));
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("postSubscript"), data));
}
