#include "home/detail/content_detail_state.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "api/user_api.h"
#include "cards/card_fields.h"
#include "cards/utils_cards.h"
#include "cards/utils_views.h"
#include "comments/comment_delegate.h"
#include "comments/replies_sheet.h"
#include "home/detail/detail_rules.h"
#include "home/detail/line_capped_label.h"
#include "html_body/html_body_builder.h"
#include "html_body/html_body_view.h"
#include "images/netimage_tool.h"
#include "inputs/focus_node.h"
#include "inputs/input_photo_container.h"
#include "inputs/input_text_field.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "model/alert_ads_model.h"
#include "net/enc_decrypt.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "page/base_widget.h"
#include "page/split_view.h"
#include "shell/popup_chain.h"
#include "shell/update_sysalert.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_html.h"
#include "util/utils_links.h"
#include "widgets/divider_line.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;
using DetailRules::integer;
using DetailRules::text;

namespace {

void articleDetail(const QString& id, QObject* c, RawDone d) {
    reqDetailContent(Json(id.toStdString()), c, std::move(d));
}
void articleComments(const QString& id, qint64 page, const QString& cursor, QObject* c, RawDone d) {
    reqDetailComment(Json(id.toStdString()), page, cursor, c, std::move(d));
}
void articleLike(const QString& id, QObject* c, RawDone d) {
    reqArticeLike(Json(id.toStdString()), c, std::move(d));
}
void articleFavorite(const QString& id, QObject* c, RawDone d) {
    reqArticeCollect(Json(id.toStdString()), c, std::move(d));
}
void seriesDetail(const QString& id, QObject* c, RawDone d) {
    reqSerieDetail(Json(id.toStdString()), c, std::move(d));
}
void postDetail(const QString& id, QObject* c, RawDone d) {
    reqPostDetailContent(id, c, std::move(d));
}
void postComments(const QString& id, qint64 page, const QString&, QObject* c, RawDone d) {
    reqPostDetailComment(id, page, c, std::move(d));
}
void postLikeCall(const QString& id, QObject* c, RawDone d) {
    reqCommunityLike(Json(id.toStdString()), c, std::move(d));
}
void postFavorite(const QString& id, QObject* c, RawDone d) {
    reqPostCollect(id, c, std::move(d));
}

QString cursorText(const Json& ix) {
    if (ix.is_string())
        return QString::fromStdString(ix.get<std::string>());
    if (ix.is_number())
        return QString::number(CardFields::integerOf(ix.get<double>()));
    return QStringLiteral("0");
}

const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

// An icon with a count badge at its top right.
QWidget* iconBox(const QString& icon, QLabel** badge, QWidget** iconOut) {
    auto* box = new QWidget;
    box->setFixedSize(wi(38), wi(28));
    auto* png = new LocalPNG(icon, w(23), w(23), BoxFit::Contain, box);
    png->setGeometry((wi(38) - wi(23)) / 2, (wi(28) - wi(23)) / 2, wi(23), wi(23));
    if (iconOut)
        *iconOut = png;
    if (badge) {
        auto* b = Utils::plainLabel(QString(), StyleTheme::font({.size = 9}));
        b->setParent(box);
        b->setAlignment(Qt::AlignCenter);
        b->setStyleSheet(QStringLiteral(
            "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF843A, stop:0.5 "
            "#FF002D, stop:1 #F50077); color: white; border-radius: 6px; padding: 0 3px;"));
        b->setObjectName(QStringLiteral("countBadge"));
        *badge = b;
    }
    return box;
}

void setBadge(QLabel* badge, qint64 count) {
    const QString t = DetailRules::badgeText(count);
    badge->setText(t);
    badge->setVisible(!t.isEmpty());
    badge->adjustSize();
    const int bw = std::max(badge->sizeHint().width(), 12);
    badge->setGeometry(wi(38) - bw, 0, bw, 12);
}

} // namespace

const DetailKind DetailKind::article{articleDetail,
                                     articleComments,
                                     articleLike,
                                     articleFavorite,
                                     false,
                                     "cur",
                                     "commentsNum",
                                     "share_text",
                                     CommentKind::Content,
                                     true,
                                     true,
                                     true};
const DetailKind DetailKind::series{seriesDetail,
                                    articleComments,
                                    articleLike,
                                    articleFavorite,
                                    false,
                                    "cur",
                                    "commentsNum",
                                    "share_text",
                                    CommentKind::Content,
                                    true,
                                    true,
                                    true};
const DetailKind DetailKind::post{postDetail, postComments,  postLikeCall, postFavorite,      true,
                                  nullptr,    "comment_num", "shareText",  CommentKind::Post, false,
                                  false,      false};

ContentDetailState::ContentDetailState(const DetailKind& kind, QString id)
    : m_kind(kind), m_id(std::move(id)) {
    m_inputHint = Utils::txt(QStringLiteral("wyddxf"));
    m_controller = new ListController(
        commentsConfig(kind),
        [call = kind.comments, id = m_id](const Json& params, QObject* context, RawDone done) {
            call(id, params.value("page", qint64(1)), cursorText(params.value("last_ix", Json())),
                 context, [done = std::move(done)](std::optional<RawResponseModel> reply) {
                     if (!reply || reply->data.is_null())
                         Utils::showText(reply ? reply->msg : QString());
                     done(std::move(reply));
                 });
        },
        this);
    connect(m_controller->list(), &PagedList::changed, this, [this] { setState(); });
}

ListConfig ContentDetailState::commentsConfig(const DetailKind& kind) {
    ListConfig config;
    // The post's call sends its own "limit"; the content's sends none.
    config.limit = std::nullopt;
    if (kind.cursorPaging) {
        config.cursorKey = "last_ix";
        config.cursorStart = "0";
        config.restartCursor = true;
    } else {
        config.rowsKey.clear();
    }
    return config;
}

PagedList* ContentDetailState::comments() const {
    return m_controller->list();
}

bool ContentDetailState::isLoading() const {
    return !m_detailLoaded || comments()->isLoading();
}

bool ContentDetailState::commentsFailed() const {
    return comments()->hasNetError();
}

bool ContentDetailState::isNoMore() const {
    return comments()->isNoMore();
}

QString ContentDetailState::cursor() const {
    return comments()->page() == 0 ? QStringLiteral("0") : cursorText(m_controller->cursor());
}

ContentDetailState::~ContentDetailState() = default;

const Json& ContentDetailState::item() const {
    return m_kind.itemKey ? at(m_data, m_kind.itemKey) : m_data;
}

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

void ContentDetailState::getData(bool isShow) {
    m_kind.detail(m_id, this, [this, isShow](std::optional<RawResponseModel> reply) {
        if (!reply || reply->data.is_null()) {
            m_isNetError = true;
            if (m_refreshDone)
                std::exchange(m_refreshDone, {})(false);
            setState();
            return;
        }
        if (reply->status != 1) {
            if (m_refreshDone)
                std::exchange(m_refreshDone, {})(false);
            QPointer<ContentDetailState> self(this);
            Utils::showText(reply->msg, {.call = [self] {
                                if (self)
                                    self->closeSelfLater();
                            }});
            return;
        }
        m_isNetError = false;
        Json data = std::move(reply->data);
        if (m_kind.dataUnderDetail) {
            const Json detail = at(data, "detail");
            const Json banner = at(data, "banner");
            m_banner = banner.is_array() ? banner : Json::array();
            data = detail.is_object() ? detail : Json::object();
        } else {
            const Json& banner = at(data, "banner");
            m_banner = banner.is_array() ? banner : Json::array();
        }
        m_data = data.is_object() ? std::move(data) : Json::object();
        m_detailLoaded = true;
        ++m_dataVersion;
        detailLoaded();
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

void ContentDetailState::closeSelfLater() {
    QPointer<BaseWidget> page(widget());
    QTimer::singleShot(100, this, [page] {
        if (!page)
            return;
        if (SplitView* split = SplitView::of(page))
            split->close(page);
    });
}

void ContentDetailState::refresh(std::function<void(bool ok)> done) {
    // A refresh still on its way ends here: this one brings the page it would have.
    if (m_refreshDone)
        std::exchange(m_refreshDone, {})(false);
    m_refreshDone = std::move(done);
    getData();
}

void ContentDetailState::getImgStrList(const QString& html) {
    Json resources = Json::array();
    for (const QString& url : HtmlBodyBuilder::galleryList(html))
        resources.push_back(url.toStdString());
    m_imgPreview = Json::object();
    m_imgPreview["resources"] = resources;
    m_imgPreview["index"] = 0;
}

void ContentDetailState::openGallery(const QString& src) {
    if (!m_imgPreview.contains("resources") || !Utils::hooks().jumpRoute)
        return;
    QStringList list;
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

void ContentDetailState::resetXcfocusNode() {
    m_isReply = false;
    m_inputHint = Utils::txt(QStringLiteral("wyddxf"));
    if (m_focus)
        m_focus->unfocus();
    applyReplyMode();
    setState();
}

QWidget* ContentDetailState::inputWidget() const {
    return m_input ? static_cast<QWidget*>(m_input) : static_cast<QWidget*>(m_photoInput);
}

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

void ContentDetailState::inputTxt(const QString& coid, const QString& t) {
    if (t.isEmpty()) {
        resetXcfocusNode();
        return;
    }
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
    const QString id = m_kind.itemKey ? m_id : text(m_data, "id");
    m_kind.like(id.isEmpty() ? m_id : id, this, [this](std::optional<RawResponseModel> reply) {
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        if (Json* it = itemMut()) {
            DetailRules::toggle(*it, "is_like", m_kind.likeMovesCount ? "like_num" : nullptr);
            setState();
        }
    });
}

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

RefreshListView* ContentDetailState::listView() const {
    return m_list ? m_list->listView() : nullptr;
}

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
    auto* anim = new QPropertyAnimation(bar, "value", m_list);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::InCubic);
    anim->setEndValue(0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ContentDetailState::openLabel(const Json& tag) {
    if (m_inputToggle && m_inputToggle(false))
        return;
    Utils::hooks().jumpRoute(this, DetailRules::labelRoute(tag));
}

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

QWidget* ContentDetailState::pageBody() {
    if (!m_body)
        build();
    sync();
    return m_body;
}

void ContentDetailState::build() {
    m_body = new QWidget;
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_middle = new QStackedWidget;
    m_loading = LoadStatus::showLoading(true);
    QPointer<ContentDetailState> self(this);
    m_netError = LoadStatus::netErrorWork([self] {
        if (!self)
            return;
        self->m_isNetError = false;
        self->setState();
        self->getData();
    });
    m_middle->addWidget(m_loading);
    m_middle->addWidget(m_netError);

    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("detailHeader"));
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(wi(13), 0, wi(13), 0);
    col->setSpacing(0);
    col->addSpacing(wi(10));
    m_title = new LineCappedLabel(QString(), StyleTheme::font_black_31_20_semi.get(), 3);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    col->addWidget(m_title);
    m_pageBox = new QWidget;
    col->addWidget(m_pageBox);
    col->addSpacing(wi(20));
    col->addWidget(new DividerLine(QColor::fromRgba(StyleTheme::gray235Color), w(0.5)));
    col->addSpacing(wi(15));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("plly")) + u' ',
                                         StyleTheme::font_black_31_15_bold.get()));
    m_commentCount = Utils::plainLabel(QString(), StyleTheme::font_gray_153_15.get());
    heading->addWidget(m_commentCount);
    heading->addStretch(1);
    col->addLayout(heading);
    col->addSpacing(wi(15));

    CommentItemOptions rows;
    rows.kind = m_kind.commentKind;
    rows.id = m_id;
    rows.onReply = [self](const QString& hint, const QString& id) {
        if (self)
            self->onReply(hint, id);
    };
    rows.inputToggle = [self](bool open) {
        return self && self->m_inputToggle ? self->m_inputToggle(open) : false;
    };
    rows.onMore = [self, kind = m_kind.commentKind](const std::shared_ptr<Json>& comment,
                                                    const QString& id) {
        if (self)
            RepliesSheet::open(self, kind, comment, id);
    };
    PagedListWidget::Options options;
    options.onRefresh = [self](std::function<void(bool ok)> done) {
        if (!self) {
            done(true);
            return;
        }
        self->refresh(std::move(done));
    };
    // The page's header stays in view over an empty or failed comments list.
    options.emptyRefreshable = true;
    options.errorInList = true;
    m_list = new PagedListWidget(
        comments(),
        [rows](RefreshListView* view) { return new CommentDelegate(view, rows, wi(13)); }, options);
    m_list->setObjectName(QStringLiteral("comments"));
    m_list->setHeader(m_column);
    // A tap on the content closes the input panel and leaves reply mode.
    connect(m_list, &PagedListWidget::blankTapped, this, [self] {
        if (!self)
            return;
        if (self->m_inputToggle)
            self->m_inputToggle(false);
        self->resetXcfocusNode();
    });

    // The action bar: the pill that opens the input, comments, like, favourite, share.
    m_actionBar = new QWidget;
    m_actionBar->setObjectName(QStringLiteral("actionBar"));
    auto* bar = new QHBoxLayout(m_actionBar);
    bar->setContentsMargins(wi(13), wi(6), wi(13), wi(6));
    bar->setSpacing(wi(5));
    auto* pill = new TapBox([self] {
        if (self && self->m_inputToggle)
            self->m_inputToggle(true);
    });
    pill->setFixedHeight(wi(36));
    pill->setStyleSheet(QStringLiteral("background:#F5F5F5; border-radius:%1px;").arg(wi(18)));
    auto* pl = new QHBoxLayout(pill);
    pl->setContentsMargins(wi(15), 0, wi(15), 0);
    pl->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("wyddxf")),
                                    StyleTheme::font_gray_153_14.get()));
    bar->addWidget(pill, 1);
    bar->addSpacing(wi(10));
    bar->addWidget(iconBox(QStringLiteral("ov_comments_n"), &m_commentBadge, nullptr));
    auto* likeTap = new TapBox([self] {
        if (self)
            self->postLike();
    });
    likeTap->setObjectName(QStringLiteral("likeButton"));
    auto* ll = new QHBoxLayout(likeTap);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(iconBox(QStringLiteral("ov_like_info_n"), &m_likeBadge, &m_likeIcon));
    bar->addWidget(likeTap);
    auto* favTap = new TapBox([self] {
        if (self)
            self->postCollect();
    });
    favTap->setObjectName(QStringLiteral("favoriteButton"));
    auto* fl = new QHBoxLayout(favTap);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(iconBox(QStringLiteral("ov_collect_n"), nullptr, &m_favoriteIcon));
    bar->addWidget(favTap);
    auto* shareTap = new TapBox([self] {
        if (!self)
            return;
        if (self->m_inputToggle)
            self->m_inputToggle(false);
        Utils::hooks().jumpRoute(self, QStringLiteral("/minesharepage"));
    });
    auto* sl = new QHBoxLayout(shareTap);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(iconBox(QStringLiteral("ov_share_n"), nullptr, nullptr));
    bar->addWidget(shareTap);

    m_hotHolder = new QWidget;
    m_focus = new FocusNode(this);
    InputContainerOptions io;
    io.adChild = m_kind.extras ? m_hotHolder : nullptr;
    io.beforeChild = m_actionBar;
    io.focusNode = m_focus;
    io.onEventComplete = [self](InputToggle toggle) {
        if (self)
            self->m_inputToggle = std::move(toggle);
    };
    io.onOutEventComplete = [self] {
        if (!self)
            return;
        if (self->m_inputToggle)
            self->m_inputToggle(false);
        self->resetXcfocusNode();
    };
    if (m_kind.commentKind == CommentKind::Post) {
        m_photoInput = new InputPhotoContainer(
            m_actionBar, m_list, m_focus, true, m_inputHint,
            [self](const QString& t, const QString& medias) {
                if (self)
                    self->sendFromBar(t, medias);
            },
            io.onEventComplete, io.onOutEventComplete);
        delete m_hotHolder;
        m_hotHolder = nullptr;
    } else {
        m_input = new InputContainer(
            m_list, m_inputHint,
            [self](const QString& t) {
                if (self)
                    self->sendFromBar(t, QStringLiteral("[]"));
            },
            io);
        if (!m_kind.extras) {
            delete m_hotHolder;
            m_hotHolder = nullptr;
        }
    }
    m_middle->addWidget(inputWidget());
    row->addWidget(m_middle, 1);

    m_right = new QWidget;
    m_right->setObjectName(QStringLiteral("detailRight"));
    m_right->setFixedWidth(wi(320));
    auto* rl = new QVBoxLayout(m_right);
    rl->setContentsMargins(wi(13), 0, wi(13), wi(10));
    rl->setSpacing(0);
    m_rightContent = new QWidget;
    rl->addWidget(m_rightContent);
    rl->addStretch(1);
    auto* floating = new QHBoxLayout;
    floating->addStretch(1);
    auto* shareFloat = new TapBox([self] {
        if (self)
            self->share();
    });
    shareFloat->setObjectName(QStringLiteral("shareFloat"));
    shareFloat->setFixedSize(wi(35), wi(35));
    (new LocalPNG(QStringLiteral("ov_share_info"), w(35), w(35), BoxFit::Contain, shareFloat))
        ->setGeometry(0, 0, wi(35), wi(35));
    floating->addWidget(shareFloat);
    floating->addSpacing(wi(25));
    auto* topFloat = new TapBox([self] {
        if (self)
            self->scrollToTop();
    });
    topFloat->setFixedSize(wi(35), wi(35));
    (new LocalPNG(QStringLiteral("ov_go_top"), w(35), w(35), BoxFit::Contain, topFloat))
        ->setGeometry(0, 0, wi(35), wi(35));
    floating->addWidget(topFloat);
    rl->addLayout(floating);
    row->addWidget(m_right);
}

void ContentDetailState::sync() {
    const bool loaded = !m_isNetError && !isLoading();
    m_middle->setCurrentWidget(m_isNetError ? m_netError : (loaded ? inputWidget() : m_loading));
    m_right->setVisible(loaded);
    if (!loaded)
        return;
    if (m_shownDataVersion != m_dataVersion) {
        m_shownDataVersion = m_dataVersion;
        m_title->setText(Utils::convertEmojiAndHtml(text(item(), "title")));
        Utils::clearBox(m_pageBox);
        auto* pl = new QVBoxLayout(m_pageBox);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(0);
        fillBody(pl);
        syncRight();
        if (m_hotHolder) {
            Utils::clearBox(m_hotHolder);
            auto* hl = new QVBoxLayout(m_hotHolder);
            hl->setContentsMargins(0, 0, 0, 0);
            if (QWidget* strip = hotStrip())
                hl->addWidget(strip);
        }
    }
    syncActionBar();
}

void ContentDetailState::syncActionBar() {
    const Json& it = item();
    const qint64 comments = integer(it, m_kind.commentCountKey);
    setBadge(m_commentBadge, comments);
    setBadge(m_likeBadge, integer(it, "like_num"));
    m_commentCount->setText(u'(' + QString::number(comments) + u')');
    const bool liked = integer(it, "is_like") == 1;
    const bool kept = integer(it, "is_favorite") == 1;
    static_cast<LocalPNG*>(m_likeIcon)
        ->setObjectName(liked ? QStringLiteral("liked") : QStringLiteral("notLiked"));
    // LocalPNG draws one asset; the icon is swapped by replacing it in place.
    auto swap = [](QWidget*& icon, const QString& name) {
        auto* png = static_cast<LocalPNG*>(icon);
        if (png->name() == name)
            return;
        auto* next = new LocalPNG(name, w(23), w(23), BoxFit::Contain, png->parentWidget());
        next->setGeometry(png->geometry());
        next->setObjectName(png->objectName());
        next->show();
        png->deleteLater();
        icon = next;
    };
    swap(m_likeIcon, liked ? QStringLiteral("ov_like_info_h") : QStringLiteral("ov_like_info_n"));
    swap(m_favoriteIcon, kept ? QStringLiteral("ov_collect_h") : QStringLiteral("ov_collect_n"));
    m_likeBadge->raise();
}

QWidget* ContentDetailState::hotStrip() {
    const Json& hot = at(m_data, "hot_search");
    if (!hot.is_object() || DetailRules::hotSearchIsSelf(hot, m_id))
        return nullptr;
    QPointer<ContentDetailState> self(this);
    const Json item = hot;
    auto* strip = new TapBox([self, item] {
        if (self)
            Utils::openRoute(self, item);
    });
    strip->setObjectName(QStringLiteral("hotSearch"));
    strip->setFixedHeight(wi(30));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("background:#FFF3E6;"));
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(wi(13), 0, wi(13), 0);
    h->setSpacing(wi(6));
    auto* mark =
        Utils::plainLabel(Utils::txt(QStringLiteral("rsou")), StyleTheme::font_red_246_12.get());
    mark->setStyleSheet(
        QStringLiteral("border:1px solid #F64A52; border-radius:%1px; padding:0 %2px;")
            .arg(wi(8))
            .arg(wi(4)));
    h->addWidget(mark);
    h->addWidget(
        Utils::plainLabel(
            text(hot, "title") + QStringLiteral(" >>"),
            StyleTheme::font({.size = 13, .color = QColor(0xFF, 0x84, 0x3A), .weight = 700})),
        1);
    return strip;
}

void ContentDetailState::syncRight() {
    Utils::clearBox(m_rightContent);
    auto* v = new QVBoxLayout(m_rightContent);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const double width = w(320) - 2 * w(13);
    if (m_banner.empty()) {
        v->addSpacing(wi(10));
    } else {
        v->addSpacing(wi(10));
        v->addWidget(Utils::bannerSwiper(m_banner, w(3), 3.0 / 7.0, width));
        v->addSpacing(wi(10));
    }
    if (!m_kind.extras)
        return;
    const Json& next = at(m_data, "next");
    if (next.is_object()) {
        v->addSpacing(wi(15));
        v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("gwtj")),
                                       StyleTheme::font_black_31_16_bold.get()));
        v->addSpacing(wi(10));
        v->addWidget(Utils::newsModuleUI(m_rightContent, next,
                                         NewsCardOptions{.style = 0, .bottom = 0, .width = width}));
    }
    const Json& qun = at(m_data, "qun_ad");
    const Json& red = at(m_data, "redbag_ad");
    if (qun.is_object() || red.is_object()) {
        v->addSpacing(wi(15));
        auto* ads = new QHBoxLayout;
        ads->setSpacing(0);
        QPointer<ContentDetailState> self(this);
        const auto image = [](const Json& ad, std::function<void()> tap) {
            auto* box = new TapBox(std::move(tap));
            box->setFixedSize(wi(144), wi(49.5));
            (new NetImageTool(Utils::getPICURL(ad), w(144), w(49.5), BoxFit::Cover, 0, box))
                ->setGeometry(0, 0, wi(144), wi(49.5));
            return box;
        };
        // One advert stands in the middle; two stand at the ends with the gap between them.
        const bool both = qun.is_object() && red.is_object();
        if (!both)
            ads->addStretch(1);
        if (qun.is_object()) {
            const Json ad = qun;
            ads->addWidget(image(ad, [self, ad] {
                if (self && !(self->m_inputToggle && self->m_inputToggle(false)))
                    Utils::openRoute(self, ad);
            }));
        }
        if (both)
            ads->addStretch(1);
        if (red.is_object()) {
            const Json ad = red;
            ads->addWidget(image(ad, [self, ad] {
                if (self)
                    self->redbagTap(ad);
            }));
        }
        if (!both)
            ads->addStretch(1);
        v->addLayout(ads);
    }
}

void ContentDetailState::redbagTap(const Json& ad) {
    if (m_inputToggle && m_inputToggle(false))
        return;
    if (integer(ad, "type") != 3) {
        Utils::openRoute(this, ad);
        return;
    }
    mailSubscribe();
}

void ContentDetailState::mailSubscribe() {
    const auto& user = BaseStore::instance().user();
    QPointer<ContentDetailState> self(this);
    if (user && user->username.isEmpty()) {
        Utils::showDialog([] { return Utils::dialogText(Utils::txt(QStringLiteral("zcyhcz"))); },
                          {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                           .confirm =
                               [self] {
                                   if (self)
                                       Utils::hooks().jumpRoute(self,
                                                                QStringLiteral("/mineloginpage"));
                               },
                           .confirmTxt = Utils::txt(QStringLiteral("quren"))});
        return;
    }
    if (user && user->email.isEmpty()) {
        Utils::showDialog([] { return Utils::dialogText(Utils::txt(QStringLiteral("bdyxdy"))); },
                          {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                           .confirm =
                               [self] {
                                   if (self)
                                       Utils::hooks().jumpRoute(
                                           self, QStringLiteral("/mineupdatepage/email/") +
                                                     Utils::txt(QStringLiteral("yxmail")));
                               },
                           .confirmTxt = Utils::txt(QStringLiteral("quren"))});
        return;
    }
    if (integer(m_data, "is_subscribe") == 1) {
        Utils::showText(Utils::txt(QStringLiteral("nydywcf")));
        return;
    }
    const QString email = user ? user->email : QString();
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("dyuez")));
    reqSerieSubscribe(busy, [busy, self, email](std::optional<RawResponseModel> reply) {
        busy->finish();
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        if (self)
            self->m_data["is_subscribe"] = 1;
        Utils::showDialog(
            [email] {
                auto* box = new QWidget;
                auto* v = new QVBoxLayout(box);
                v->addWidget(new LocalPNG(QStringLiteral("ov_check_circle_green"), w(40), w(40)), 0,
                             Qt::AlignHCenter);
                auto* ok = Utils::plainLabel(
                    Utils::txt(QStringLiteral("yxdycg")),
                    StyleTheme::font(
                        {.size = 16, .color = QColor(0x2E, 0xB8, 0x5C), .weight = 700}));
                ok->setAlignment(Qt::AlignCenter);
                v->addWidget(ok);
                v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("ndqyxw")) + email,
                                               StyleTheme::font_black_31_14.get()));
                v->addWidget(new LineCappedLabel(Utils::txt(QStringLiteral("dyyxgz")),
                                                 StyleTheme::font_red_246_12.get(), 5));
                return box;
            },
            {.confirmTxt = Utils::txt(QStringLiteral("quren"))});
    });
}
