/*
 * Loads one detail, then its comments, and keeps the built page in step with them. getData stores
 * the reply in m_data and m_banner and raises m_dataVersion, then loadComments fills the list;
 * render calls sync, which chooses the error, loading or content view and refills the page's parts
 * when the version has changed. Likes and favourites change m_data in place and leave the version
 * alone. The input bar hands over a function kept in m_inputToggle, which is empty until
 * makeMiddle has run, so its callers test it first.
 */
#include "home/detail/content_detail_state.h"

#include "api/contents_api.h"
#include "comments/replies_sheet.h"
#include "home/detail/detail_comments.h"
#include "home/detail/detail_input_bar.h"
#include "home/detail/detail_mail_subscription.h"
#include "home/detail/detail_right_column.h"
#include "home/detail/detail_rules.h"
#include "html_body/html_body_builder.h"
#include "html_body/html_body_view.h"
#include "inputs/focus_node.h"
#include "inputs/input_photo_container.h"
#include "inputs/input_text_field.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "model/alert_ads_model.h"
#include "net/enc_decrypt.h"
#include "overlays/busy_request.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "page/base_widget.h"
#include "page/fail_close.h"
#include "shell/popup_chain.h"
#include "shell/update_sysalert.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "util/utils_html.h"
#include "util/utils_links.h"
#include "widgets/screen_kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// The state keeps the detail and its flags, loads and pages, and decides what each tap does;
// its parts draw: the column over the comments and the comment list (detail_comments), the
// bar around them (detail_input_bar) closed to the action bar (detail_action_bar), and the
// right-hand column (detail_right_column), whose mail advert subscribes through
// detail_mail_subscription.

using DetailRules::integer;
using DetailRules::text;

namespace {

// Gives a shared null for a missing key and for a map that is no object, so callers need no check
// of their own. The result is a reference into the map, and a caller that changes or replaces the
// map must copy the value first.
const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

} // namespace

ContentDetailState::ContentDetailState(const DetailKind& kind, QString id)
    : m_kind(kind), m_id(std::move(id)) {
    m_inputHint = Utils::txt(QStringLiteral("wyddxf"));
    // The parameter id has been moved from by now, so the controller has to be made with m_id.
    m_controller = DetailComments::makeController(kind, m_id, this);
    // The comments' flags decide between the loading view and the page.
    connect(m_controller->list(), &PagedList::changed, this, [this] { setState(); });
}

ListConfig ContentDetailState::commentsConfig(const DetailKind& kind) {
    return DetailComments::config(kind);
}

PagedList* ContentDetailState::comments() const {
    return m_controller->list();
}

// The page counts as loading until the detail is in and the comment list is idle as well. A
// refresh does not itself clear m_detailLoaded, so during one the list's flag decides.
bool ContentDetailState::isLoading() const {
    return !m_detailLoaded || comments()->isLoading();
}

bool ContentDetailState::commentsFailed() const {
    return comments()->hasNetError();
}

bool ContentDetailState::isNoMore() const {
    return comments()->isNoMore();
}

// Before the first page has come the cursor is "0"; after that it is the text of the one the
// controller holds.
QString ContentDetailState::cursor() const {
    return comments()->page() == 0 ? QStringLiteral("0")
                                   : DetailComments::cursorText(m_controller->cursor());
}

ContentDetailState::~ContentDetailState() = default;

// Kinds with an itemKey keep the record one level down in m_data, the others have it at the top.
// The reference points into m_data, so it must not be held across a reply that replaces the
// detail.
const Json& ContentDetailState::item() const {
    return m_kind.itemKey ? at(m_data, m_kind.itemKey) : m_data;
}

// The writable side of item(): it returns null where item() would return the shared null value, so
// that a change can't be written into that. Callers must test the result.
Json* ContentDetailState::itemMut() {
    if (!m_kind.itemKey)
        return &m_data;
    auto it = m_data.find(m_kind.itemKey);
    if (it == m_data.end() || !it->is_object())
        return nullptr;
    return &*it;
}

void ContentDetailState::onCreate() {
    getData();
}

void ContentDetailState::onDestroy() {}

// Fetches the detail and sorts the reply into three cases: no data, a refusal, or a new detail.
// With isShow the overlays are closed and the page redrawn, and neither the comments nor the
// gallery list is loaded again.
void ContentDetailState::getData(bool isShow) {
    m_kind.detail(m_id, this, [this, isShow](std::optional<RawResponseModel> reply) {
        // No answer, or one without data, is the network's failure: the retry view. An answer
        // with data that refuses is the server's word: its message, then the page closes.
        if (!reply || reply->data.is_null()) {
            m_isNetError = true;
            // The exchange empties the member before the callback runs, so the callback can't be
            // called a second time from here, even if it starts another refresh.
            if (m_refreshDone)
                std::exchange(m_refreshDone, {})(false);
            setState();
            return;
        }
        if (reply->status != 1) {
            if (m_refreshDone)
                std::exchange(m_refreshDone, {})(false);
            Utils::failToastThenClose(widget(), reply->msg);
            return;
        }
        m_isNetError = false;
        Json data = std::move(reply->data);
        // The reply has one of two shapes: the detail and the banner side by side under their own
        // keys, or the detail at the top with the banner inside it. A banner that is no array
        // becomes an empty one.
        if (m_kind.dataUnderDetail) {
            // These two are copies, because data, which holds them, is overwritten below. In the
            // other branch a reference is enough, as the banner is copied out before data is
            // moved.
            const Json detail = at(data, "detail");
            const Json banner = at(data, "banner");
            m_banner = banner.is_array() ? banner : Json::array();
            data = detail.is_object() ? detail : Json::object();
        } else {
            const Json& banner = at(data, "banner");
            m_banner = banner.is_array() ? banner : Json::array();
        }
        // m_data is an object from here on whatever the server sent, which lets later code look up
        // and set keys in it.
        m_data = data.is_object() ? std::move(data) : Json::object();
        m_detailLoaded = true;
        // The body is built again for a new detail only, not on the rebuilds of a like.
        ++m_dataVersion;
        detailLoaded();
        // A reload after a purchase keeps the comments as they are.
        if (isShow) {
            Utils::closeAllOverlays();
            setState();
            return;
        }
        loadComments();
        getImgStrList(bodyHtml());
    });
}

void ContentDetailState::loadComments() {
    QPointer<ContentDetailState> self(this);
    // Page 1 replaces the comments, and supersedes a later page still on its way.
    comments()->refreshWith([self, done = std::exchange(m_refreshDone, {})](bool ok) {
        if (self && ok) {
            // A copy, since the alert opens a second later and a new reply may have replaced
            // m_data meanwhile. The timer has the page as its context, so it does not fire once
            // the page is destroyed.
            const Json notice = at(self->m_data, "notice");
            if (notice.is_object())
                QTimer::singleShot(1000, self, [self, notice] {
                    if (self)
                        self->showActivety(notice);
                });
        }
        if (done)
            done(ok);
    });
}

// The callback waits in m_refreshDone. getData answers it with false when the reply has no data or
// refuses; otherwise loadComments hands it on to the comment list, so success is reported when the
// comments are in, not just the detail.
void ContentDetailState::refresh(std::function<void(bool ok)> done) {
    // A refresh still on its way ends here: this one brings the page it would have.
    if (m_refreshDone)
        std::exchange(m_refreshDone, {})(false);
    m_refreshDone = std::move(done);
    getData();
}

// Prepares what openGallery sends to the preview page: the picture addresses of the body under
// "resources" and a starting "index" of 0, which the tap replaces.
void ContentDetailState::getImgStrList(const QString& html) {
    Json resources = Json::array();
    for (const QString& url : HtmlBodyBuilder::galleryList(html))
        resources.push_back(url.toStdString());
    m_imgPreview = Json::object();
    m_imgPreview["resources"] = resources;
    m_imgPreview["index"] = 0;
}

// Does nothing before getImgStrList has run or when the body has no pictures. Otherwise the place
// of the tapped picture is written as the index, and the whole object travels as text in the last
// part of the route.
void ContentDetailState::openGallery(const QString& src) {
    if (!m_imgPreview.contains("resources"))
        return;
    QStringList list;
    // An entry that is no string becomes an empty one instead of being left out, so the positions
    // in the list still match those in "resources".
    for (const Json& r : m_imgPreview["resources"])
        list << (r.is_string() ? QString::fromStdString(r.get<std::string>()) : QString());
    if (list.isEmpty())
        return;
    m_imgPreview["index"] = HtmlBodyBuilder::galleryIndex(list, src);
    Utils::hooks().jumpRoute(this,
                             QStringLiteral("/homepreviewviewpage/") +
                                 EncDecrypt::encry(QString::fromStdString(m_imgPreview.dump())));
}

void ContentDetailState::showActivety(const Json& notice) {
    const auto ad = AlertAdsModel::fromJson(notice);
    if (!ad)
        return;
    QPointer<ContentDetailState> self(this);
    // The alert's action may run long after this method has returned, so it holds its own copy of
    // the model and a guarded pointer to the page.
    const AlertAdsModel model = *ad;
    UpdateSysAlert::showAvtivetysAlert(model, [self, model] {
        if (!self)
            return;
        // A notice names its target in "url_str" alone; its "url" and "router" may be empty or
        // name another page.
        if (model.type != QStringLiteral("router")) {
            Utils::openURL(model.url_str.trimmed());
            return;
        }
        Utils::hooks().jumpRoute(self, PopupChain::routeOf(model.url_str));
    });
}

// Leaves reply mode and puts back the ordinary hint. m_replyId may keep its old value, because
// send reads it in reply mode only.
void ContentDetailState::resetXcfocusNode() {
    m_isReply = false;
    m_inputHint = Utils::txt(QStringLiteral("wyddxf"));
    if (m_focus)
        m_focus->unfocus();
    applyReplyMode();
    setState();
}

// Gives the text input if there is one, otherwise the photo input, and null before makeMiddle. The
// casts bring both to one type for the conditional.
QWidget* ContentDetailState::inputWidget() const {
    return m_input ? static_cast<QWidget*>(m_input) : static_cast<QWidget*>(m_photoInput);
}

// Copies m_inputHint and m_isReply to the input that exists. Code that changes either field must
// call this afterwards, or the input goes on showing the old mode.
void ContentDetailState::applyReplyMode() {
    if (m_input)
        m_input->setHint(m_inputHint);
    if (m_photoInput) {
        m_photoInput->field()->setHint(m_inputHint);
        // A reply to a comment carries no pictures or video.
        m_photoInput->setAttachmentsAllowed(!m_isReply);
    }
}

void ContentDetailState::sendFromBar(const QString& t, const QString&) {
    send(t);
}

// An empty hint means that the reply is called off. Otherwise the mode, hint and id are set before
// the input opens, so that it opens already showing whom the answer goes to; focus is asked for
// here with the plain text input only.
void ContentDetailState::onReply(const QString& hint, const QString& id) {
    if (hint.isEmpty()) {
        resetXcfocusNode();
        return;
    }
    m_isReply = true;
    m_inputHint = hint;
    m_replyId = id;
    applyReplyMode();
    if (m_inputToggle)
        m_inputToggle(true);
    if (m_focus && m_input)
        m_focus->requestFocus();
    setState();
}

// Reply mode lasts for one message: after onReply with id "57" the first text goes out under "57",
// and the next one under "0", the value for a comment on the page itself.
void ContentDetailState::send(const QString& t) {
    if (m_isReply) {
        const QString coid = m_replyId;
        m_isReply = false;
        m_inputHint = Utils::txt(QStringLiteral("wyddxf"));
        applyReplyMode();
        inputTxt(coid, t);
    } else {
        inputTxt(QStringLiteral("0"), t);
    }
}

// Empty text sends nothing and puts the input back to its ordinary state.
void ContentDetailState::inputTxt(const QString& coid, const QString& t) {
    if (t.isEmpty()) {
        resetXcfocusNode();
        return;
    }
    // The answer belongs to the busy overlay: its message shows also when the page has closed.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("fbioz")));
    reqReplayComment(Json(m_id.toStdString()), Json(coid.toStdString()), t, busy,
                     [busy](std::optional<RawResponseModel> reply) {
                         busy->finish();
                         Utils::showText(reply ? reply->msg : QString());
                     });
}

void ContentDetailState::postLike() {
    if (m_inputToggle)
        m_inputToggle(false);
    // A post is liked by the id its detail gives; a content by the page's own id.
    const QString id = m_kind.itemKey ? m_id : text(m_data, "id");
    m_kind.like(id.isEmpty() ? m_id : id, this, [this](std::optional<RawResponseModel> reply) {
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        // The flag changes after the server has agreed, so a refused tap leaves the bar as it was.
        // The count moves along only for kinds with likeMovesCount; for the others toggle gets a
        // null key.
        if (Json* it = itemMut()) {
            DetailRules::toggle(*it, "is_like", m_kind.likeMovesCount ? "like_num" : nullptr);
            setState();
        }
    });
}

// Follows the same course as postLike, but with the page's own id for every kind and no count to
// move.
void ContentDetailState::postCollect() {
    if (m_inputToggle)
        m_inputToggle(false);
    m_kind.favorite(m_id, this, [this](std::optional<RawResponseModel> reply) {
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        if (Json* it = itemMut()) {
            DetailRules::toggle(*it, "is_favorite");
            setState();
        }
    });
}

void ContentDetailState::share() {
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(text(m_data, m_kind.shareKey));
    Utils::showText(Utils::txt(QStringLiteral("fzcg")));
}

QWidget* ContentDetailState::rightColumn() const {
    return m_right;
}

RefreshListView* ContentDetailState::listView() const {
    return m_list ? m_list->listView() : nullptr;
}

// Scrolls just far enough to show the part with its margin. It uses a position in m_column as a
// scroll value, so the column must start at the top of the list's content. With the bar at 100, a
// view 400 high and a margin of 10, a part at 600 that is 50 high ends at 660, past 500, and the
// bar goes to 260; a part at 90 takes it to 80.
void ContentDetailState::ensureVisible(QWidget* part, int margin) {
    if (!m_list || !part || !m_column->isAncestorOf(part))
        return;
    QScrollBar* bar = m_list->listView()->verticalScrollBar();
    const int top = part->mapTo(m_column, QPoint()).y();
    const int height = m_list->listView()->viewport()->height();
    if (top - margin < bar->value())
        bar->setValue(top - margin);
    else if (top + part->height() + margin > bar->value() + height)
        bar->setValue(top + part->height() + margin - height);
}

void ContentDetailState::scrollToTop() {
    if (!m_list)
        return;
    QScrollBar* bar = m_list->listView()->verticalScrollBar();
    // No start value is set, so the animation begins where the bar stands. It belongs to the list
    // and deletes itself when it stops.
    auto* anim = new QPropertyAnimation(bar, "value", m_list);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::InCubic);
    anim->setEndValue(0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// When m_inputToggle(false) answers true, that uses up the tap and no page opens; redbagTap and
// the group advert keep to the same rule.
void ContentDetailState::openLabel(const Json& tag) {
    if (m_inputToggle && m_inputToggle(false))
        return;
    Utils::hooks().jumpRoute(this, DetailRules::labelRoute(tag));
}

// The view is returned without a parent, so the caller has to put it into the page. m_html points
// to the latest one made and does not own it.
HtmlBodyView* ContentDetailState::makeHtmlView(const QString& html, bool post) {
    HtmlBodyStyle style = post ? HtmlBodyStyle::post() : HtmlBodyStyle::article();
    auto* view = new HtmlBodyView(html, style);
    QPointer<ContentDetailState> self(this);
    view->onImage = [self](const QString& src) {
        if (self)
            self->openGallery(src);
    };
    m_html = view;
    return view;
}

// Builds the frame of the page, unless builtBody supplies one. The column has to exist before
// makeMiddle, which passes it to the list as its header; on a later build the kept list just gets
// the new column.
QWidget* ContentDetailState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The loading and error views stand in for the middle part; the right column waits hidden.
    auto* middle = new QWidget;
    m_middle = new StatusStack(middle);
    QPointer<ContentDetailState> self(this);
    m_middle->setRetry([self] {
        if (!self)
            return;
        // The error flag has to go first: sync puts it before loading, so the retry view would
        // otherwise stay up until the reply came.
        self->m_isNetError = false;
        self->setState();
        self->getData();
    });
    // The column over the comments is made anew at a new scale and filled again from the data.
    m_column = new DetailColumn;
    m_html = nullptr;
    // The new column is empty, so the version shown is reset to make the next sync of a loaded
    // page fill it, even though the detail has not changed.
    m_shownDataVersion = -1;
    // The comments and the bar around them are made once and kept, with what the reader typed
    // or attached; the action bar in it follows the scaler itself.
    if (!m_list)
        makeMiddle();
    else
        m_list->setHeader(m_column);
    // The input was made around the comment list, so placing it here brings the list in with it.
    m_middle->setContent(inputWidget());
    row->addWidget(middle, 1);
    m_right = makeRightColumn();
    row->addWidget(m_right);
    return body;
}

void ContentDetailState::render() {
    sync();
}

// Runs once, while m_list is still null. The list, the action bar and the focus node come first
// because DetailInputBar::make takes all three; the inputs, the hot-search holder and the toggle
// come back from it.
void ContentDetailState::makeMiddle() {
    QPointer<ContentDetailState> self(this);
    m_list = DetailComments::makeList(comments(), rowOptions(), m_column,
                                      [self](std::function<void(bool ok)> done) {
                                          // With the page gone there is nothing to reload, but the
                                          // list still gets its answer and isn't left waiting.
                                          if (!self) {
                                              done(true);
                                              return;
                                          }
                                          self->refresh(std::move(done));
                                      });
    // A tap on the content closes the input panel and leaves reply mode.
    const auto outside = [self] {
        if (!self)
            return;
        if (self->m_inputToggle)
            self->m_inputToggle(false);
        self->resetXcfocusNode();
    };
    connect(m_list, &PagedListWidget::blankTapped, this, outside);

    m_actionBar = new DetailActionBar({.openInput =
                                           [self] {
                                               if (self && self->m_inputToggle)
                                                   self->m_inputToggle(true);
                                           },
                                       .like =
                                           [self] {
                                               if (self)
                                                   self->postLike();
                                           },
                                       .favorite =
                                           [self] {
                                               if (self)
                                                   self->postCollect();
                                           },
                                       .share =
                                           [self] {
                                               if (!self)
                                                   return;
                                               if (self->m_inputToggle)
                                                   self->m_inputToggle(false);
                                               Utils::hooks().jumpRoute(
                                                   self, QStringLiteral("/minesharepage"));
                                           }});
    m_focus = new FocusNode(this);
    const DetailInputBar::Parts bar = DetailInputBar::make(
        m_kind.commentKind, m_kind.extras, m_actionBar, m_list, m_focus, m_inputHint,
        {.send =
             [self](const QString& t, const QString& medias) {
                 if (self)
                     self->sendFromBar(t, medias);
             },
         .toggleReceiver =
             [self](InputToggle toggle) {
                 if (self)
                     self->m_inputToggle = std::move(toggle);
             },
         .outside = outside});
    m_input = bar.input;
    m_photoInput = bar.photo;
    m_hotHolder = bar.hotHolder;
}

DetailRightColumn* ContentDetailState::makeRightColumn() {
    QPointer<ContentDetailState> self(this);
    return new DetailRightColumn({.share =
                                      [self] {
                                          if (self)
                                              self->share();
                                      },
                                  .toTop =
                                      [self] {
                                          if (self)
                                              self->scrollToTop();
                                      },
                                  .groupAdvert =
                                      [self](const Json& ad) {
                                          if (self &&
                                              !(self->m_inputToggle && self->m_inputToggle(false)))
                                              Utils::openRoute(self, ad);
                                      },
                                  .mailAdvert =
                                      [self](const Json& ad) {
                                          if (self)
                                              self->redbagTap(ad);
                                      }});
}

CommentItemOptions ContentDetailState::rowOptions() {
    QPointer<ContentDetailState> self(this);
    CommentItemOptions rows;
    rows.kind = m_kind.commentKind;
    rows.id = m_id;
    rows.onReply = [self](const QString& hint, const QString& id) {
        if (self)
            self->onReply(hint, id);
    };
    // Reads m_inputToggle at the time of the tap, not now: the rows' options are made before the
    // input bar has handed its toggle over. Without a page or a toggle the answer is false.
    rows.inputToggle = [self](bool open) {
        return self && self->m_inputToggle ? self->m_inputToggle(open) : false;
    };
    rows.onMore = [self, kind = m_kind.commentKind](const std::shared_ptr<Json>& comment,
                                                    const QString& id) {
        if (self)
            RepliesSheet::open(self, kind, comment, id);
    };
    return rows;
}

// Brings the built page to the state: which view the middle part shows, and, for a new detail,
// the title, the page's own body, the right column and the hot-search strip.
void ContentDetailState::sync() {
    // An error outranks loading, and loading outranks content. The right column is shown with the
    // content alone, and nothing below is filled until then.
    const bool loaded = !m_isNetError && !isLoading();
    m_middle->setStatus(
        m_isNetError ? StatusStack::Status::Error
                     : (loaded ? StatusStack::Status::Content : StatusStack::Status::Loading));
    m_right->setVisible(loaded);
    if (!loaded)
        return;
    // True once per detail and once per new column. A like or a favourite skips this block and
    // reaches syncActionBar, so the body with its pictures is not built again.
    if (m_shownDataVersion != m_dataVersion) {
        m_shownDataVersion = m_dataVersion;
        m_column->title()->setText(Utils::convertEmojiAndHtml(text(item(), "title")));
        // The old layout must be deleted first, because Qt refuses a second layout on a widget
        // that already has one.
        Utils::clearBox(m_column->pageBox());
        auto* pl = new QVBoxLayout(m_column->pageBox());
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(0);
        fillBody(pl);
        m_right->showDetail(m_data, m_banner, m_kind.extras);
        // The holder may be missing, and hotStrip may return null; the holder then keeps an empty
        // layout.
        if (m_hotHolder) {
            Utils::clearBox(m_hotHolder);
            auto* hl = new QVBoxLayout(m_hotHolder);
            hl->setContentsMargins(0, 0, 0, 0);
            if (QWidget* strip = DetailInputBar::hotStrip(this, m_data, m_id))
                hl->addWidget(strip);
        }
    }
    syncActionBar();
}

// Runs at every sync of a loaded page, so the bar and the heading follow m_data: 12 comments show
// as "(12)". A flag counts as set when it is exactly 1.
void ContentDetailState::syncActionBar() {
    const Json& it = item();
    const qint64 comments = integer(it, m_kind.commentCountKey);
    m_actionBar->showCounts(comments, integer(it, "like_num"), integer(it, "is_like") == 1,
                            integer(it, "is_favorite") == 1);
    m_column->commentCount()->setText(u'(' + QString::number(comments) + u')');
}

// Adverts of a type other than 3 open their route; type 3 goes to the mail subscription.
void ContentDetailState::redbagTap(const Json& ad) {
    if (m_inputToggle && m_inputToggle(false))
        return;
    if (integer(ad, "type") != 3) {
        Utils::openRoute(this, ad);
        return;
    }
    QPointer<ContentDetailState> self(this);
    // The present state is read from m_data at the tap, and the callback sets it to 1 there, so
    // that the next tap passes true without a reload.
    DetailMail::subscribe(this, integer(m_data, "is_subscribe") == 1, [self] {
        if (self)
            self->m_data["is_subscribe"] = 1;
    });
}
