#include "comments/replies_sheet.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "inputs/focus_node.h"
#include "lists/easy_pull_refresh.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/busy_request.h"
#include "widgets/tap_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

QString textOf(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key))
        return {};
    const Json& v = map.at(key);
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    return {};
}

void clear(QWidget* holder) {
    if (QLayout* old = holder->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        delete old;
    }
}

} // namespace

RepliesSheet* RepliesSheet::open(QWidget* context, CommentKind kind, std::shared_ptr<Json> head,
                                 const QString& id) {
    if (!context || !context->window())
        return nullptr;
    auto* sheet = new RepliesSheet(context, kind, std::move(head), id);
    sheet->show();
    sheet->raise();
    return sheet;
}

RepliesSheet::RepliesSheet(QWidget* context, CommentKind kind, std::shared_ptr<Json> head,
                           QString id)
    : QWidget(context->window()), m_kind(kind), m_head(std::move(head)), m_id(std::move(id)) {
    if (!m_head)
        m_head = std::make_shared<Json>(Json::object());
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("repliesSheet"));
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    m_hint = headHint();

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("repliesPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#repliesPanel{background:#FFFFFF;"
                                          "border-top-left-radius:%1px;"
                                          "border-top-right-radius:%1px;}")
                               .arg(wi(5)));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    QPointer<RepliesSheet> self(this);
    m_stack = new QStackedWidget;
    m_stack->addWidget(LoadStatus::showLoading(true));
    m_stack->addWidget(LoadStatus::netErrorWork([self] {
        if (self)
            self->retry();
    }));
    auto* listPage = new QWidget;
    auto* lp = new QVBoxLayout(listPage);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(wi(15), wi(12), wi(15), wi(12));
    auto* close = new TapBox([self] {
        if (self)
            self->closeSheet();
    });
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setFixedSize(wi(11), wi(11));
    (new LocalPNG(QStringLiteral("ov_close_gray_n"), w(11), w(11), BoxFit::Contain, close))
        ->setGeometry(0, 0, wi(11), wi(11));
    header->addWidget(close);
    header->addStretch(1);
    auto* title = new QLabel(Utils::txt(QStringLiteral("gdhf")));
    StyleTheme::font_black_31_16_bold->applyTo(title);
    header->addWidget(title);
    header->addStretch(1);
    header->addSpacing(wi(11));
    lp->addLayout(header);
    m_rows = new QWidget;
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rows);
    EasyPullRefresh::Options options;
    options.onLoad = [self](std::function<void(PullRefreshBase::LoadResult)> done) {
        if (!self) {
            done(PullRefreshBase::LoadResult::End);
            return;
        }
        self->loadMore([done](bool noMore) {
            done(noMore ? PullRefreshBase::LoadResult::End : PullRefreshBase::LoadResult::More);
        });
    };
    lp->addWidget(new EasyPullRefresh(m_scroll, options), 1);
    m_stack->addWidget(listPage);
    bl->addWidget(m_stack);

    m_focus = new FocusNode(this);
    InputContainerOptions io;
    io.focusNode = m_focus;
    io.onEventComplete = [self](InputToggle toggle) {
        if (self)
            self->m_inputToggle = std::move(toggle);
    };
    if (m_kind == CommentKind::Content)
        io.onOutEventComplete = [self] {
            if (self)
                self->resetXcfocusNode();
        };
    m_input = new InputContainer(
        body, m_hint,
        [self](const QString& text) {
            if (self)
                self->send(text);
        },
        io);
    auto* pl = new QVBoxLayout(m_panel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(m_input);
    layoutPanel();
    sync();
    load();
}

QString RepliesSheet::headHint() const {
    return Utils::txt(QStringLiteral("hf")) + u'@' +
           textOf(m_head->is_object() && m_head->contains("member") ? m_head->at("member")
                                                                    : Json::object(),
                  "nickname");
}

void RepliesSheet::layoutPanel() {
    const int height = int(parentWidget()->height() * 0.6);
    m_panel->setGeometry(0, parentWidget()->height() - height, parentWidget()->width(), height);
}

void RepliesSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanel();
}

bool RepliesSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void RepliesSheet::mouseReleaseEvent(QMouseEvent* event) {
    // A tap on the dimmed backdrop closes the sheet.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeSheet();
}

void RepliesSheet::closeSheet() {
    close();
}

void RepliesSheet::load(std::function<void(bool)> done) {
    const qint64 page = m_page;
    auto handle = [this, page, done](std::optional<RawResponseModel> reply) {
        if (!reply || reply->data.is_null()) {
            m_isNetError = true;
            sync();
            if (done)
                done(false);
            return;
        }
        Json list = reply->data.is_object() && reply->data.contains("list") ? reply->data["list"]
                                                                            : Json::array();
        if (!list.is_array())
            list = Json::array();
        m_isNetError = false;
        if (page == 1) {
            m_replies.clear();
            m_isNoMore = false;
            for (Json& r : list)
                m_replies.push_back(std::make_shared<Json>(std::move(r)));
        } else if (list.empty()) {
            m_isNoMore = true;
        } else {
            for (Json& r : list)
                m_replies.push_back(std::make_shared<Json>(std::move(r)));
        }
        m_isLoading = false;
        sync();
        if (done)
            done(m_isNoMore);
    };
    if (m_kind == CommentKind::Post)
        reqPostReplayList(Json(textOf(*m_head, "id").toStdString()), page, this, handle);
    else
        reqReplayList(Json(textOf(*m_head, "cid").toStdString()),
                      Json(textOf(*m_head, "coid").toStdString()), page, this, handle);
}

void RepliesSheet::loadMore(std::function<void(bool)> done) {
    // One page at a time, and none while the first page or a retry is outstanding.
    if (m_loadingMore || m_isLoading || m_isNetError) {
        if (done)
            done(m_isNoMore);
        return;
    }
    m_loadingMore = true;
    ++m_page;
    QPointer<RepliesSheet> self(this);
    load([self, done](bool noMore) {
        if (self)
            self->m_loadingMore = false;
        if (done)
            done(noMore);
    });
}

void RepliesSheet::retry() {
    m_isNetError = false;
    load();
}

void RepliesSheet::sync() {
    m_stack->setCurrentIndex(m_isNetError ? 1 : (m_isLoading ? 0 : 2));
    if (m_isLoading || m_isNetError)
        return;
    clear(m_rows);
    auto* v = new QVBoxLayout(m_rows);
    v->setContentsMargins(wi(13), 0, wi(13), 0);
    v->setSpacing(0);
    QPointer<RepliesSheet> self(this);
    const auto row = [&](const std::shared_ptr<Json>& c, bool first, bool interactive) {
        CommentItemOptions o;
        o.kind = m_kind;
        o.isSecond = true;
        o.isFirst = first;
        o.id = QStringLiteral("0");
        if (interactive) {
            o.onReply = [self](const QString& hint, const QString& id) {
                if (self)
                    self->onReply(hint, id);
            };
            o.inputToggle = [self](bool open) {
                return self && self->m_inputToggle ? self->m_inputToggle(open) : false;
            };
        }
        v->addWidget(new CommentItem(c, o));
    };
    // On the desktop a post's sheet lists the replies alone, as rows that open nothing; a
    // content's sheet leads with its head comment.
    if (m_kind == CommentKind::Content)
        row(m_head, true, true);
    for (const auto& r : m_replies)
        row(r, false, m_kind == CommentKind::Content);
    v->addStretch(1);
}

void RepliesSheet::onReply(const QString& hint, const QString& id) {
    if (hint.isEmpty()) {
        resetXcfocusNode();
        return;
    }
    m_isReply = true;
    m_hint = hint;
    m_replyId = id;
    m_input->setHint(hint);
    if (m_inputToggle)
        m_inputToggle(true);
}

void RepliesSheet::resetXcfocusNode() {
    m_isReply = false;
    m_hint = headHint();
    m_input->setHint(m_hint);
    m_focus->unfocus();
}

void RepliesSheet::send(const QString& text) {
    const QString headId = textOf(*m_head, m_kind == CommentKind::Post ? "id" : "coid");
    if (m_isReply) {
        const QString target = m_replyId;
        m_isReply = false;
        m_hint = headHint();
        m_input->setHint(m_hint);
        inputTxt(target, text);
    } else {
        inputTxt(headId, text);
    }
}

void RepliesSheet::inputTxt(const QString& commentId, const QString& text) {
    if (text.isEmpty()) {
        resetXcfocusNode();
        return;
    }
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("fbioz")));
    QPointer<RepliesSheet> self(this);
    auto done = [busy, self](std::optional<RawResponseModel> reply) {
        busy->finish();
        Utils::closeAllOverlays();
        Utils::showText(reply ? reply->msg : QString());
        if (self)
            self->resetXcfocusNode();
    };
    if (m_kind == CommentKind::Post)
        reqPostReplayComment(Json(m_id.toStdString()), Json(commentId.toStdString()),
                             Json(text.toStdString()), Json(""), busy, done);
    else
        reqReplayComment(Json(m_id.toStdString()), Json(commentId.toStdString()), text, busy, done);
}
