/*
 * Shows the replies to one comment in a panel over the lower part of the window and sends new
 * ones. The constructor builds the title line, the paged list and the input, then starts the first
 * load. A row's reply request goes through onReply(), which stores the target and hint; send()
 * uses that target once, or else the head comment, and inputTxt() issues the request. An
 * application-wide event filter keeps the sheet as large as the window and turns back keys into
 * closeSheet(). Only a content's sheet has a head row and rows that can start a reply.
 */
#include "comments/replies_sheet.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "cards/card_fields.h"
#include "comments/comment_delegate.h"
#include "inputs/focus_node.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/alert_overlay.h"
#include "overlays/busy_request.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {} // namespace

RepliesSheet* RepliesSheet::open(QWidget* context, CommentKind kind, std::shared_ptr<Json> head,
                                 const QString& id) {
    if (!context || !context->window())
        return nullptr;
    // The window is the sheet's parent, and the sheet deletes itself on closing. A caller that
    // keeps the returned pointer beyond that needs a QPointer.
    auto* sheet = new RepliesSheet(context, kind, std::move(head), id);
    sheet->show();
    sheet->raise();
    // The keyboard is the sheet's while it is open.
    sheet->setFocus(Qt::PopupFocusReason);
    return sheet;
}

RepliesSheet::RepliesSheet(QWidget* context, CommentKind kind, std::shared_ptr<Json> head,
                           QString id)
    : QWidget(context->window()), m_kind(kind), m_head(std::move(head)), m_id(std::move(id)) {
    // The code below dereferences m_head without checking, so a null head becomes an empty map.
    // Likes on it then stay within this sheet.
    if (!m_head)
        m_head = std::make_shared<Json>(Json::object());
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("repliesSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // The sheet is modal over the page: the back keys and the mouse's back button reach it
    // before the pane's own back action, and the focus stays out of the page under it. The
    // filter also sees the window's resizes, which the sheet follows.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isVisible() && now && isBeneath(now))
            setFocus(Qt::OtherFocusReason);
    });
    setGeometry(parentWidget()->rect());
    // Must be set before the input is built further down, which takes m_hint as its first hint.
    m_hint = headHint();

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("repliesPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#repliesPanel{background:%1;"
                                          "border-top-left-radius:%2px;"
                                          "border-top-right-radius:%2px;}")
                               .arg(StyleTheme::css(StyleTheme::whiteColor))
                               .arg(wi(5)));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    // The callbacks below hold this guarded pointer instead of `this`, so one that runs after the
    // sheet is deleted does nothing.
    QPointer<RepliesSheet> self(this);
    m_titleLine = new QWidget;
    auto* header = new QHBoxLayout(m_titleLine);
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
    // As wide as the close button on the left, so the two equal stretches put the title in the
    // true middle.
    header->addSpacing(wi(11));
    bl->addWidget(m_titleLine);

    // The ids are copied out as text and captured by value, so the page loader never touches
    // m_head or the sheet.
    const Json headId =
        Json(CardFields::text(*m_head, m_kind == CommentKind::Post ? "id" : "coid").toStdString());
    const Json cid = Json(CardFields::text(*m_head, "cid").toStdString());
    m_controller = new ListController(
        listConfig(),
        [kind = m_kind, headId, cid](const Json& params, QObject* context, RawDone done) {
            const qint64 page = params.value("page", qint64(1));
            if (kind == CommentKind::Post)
                reqPostReplayList(headId, page, context, std::move(done));
            else
                reqReplayList(cid, headId, page, context, std::move(done));
        },
        this);
    const CommentItemOptions rows = rowOptions();
    PagedListWidget::Options options;
    options.refresh = false;
    // A head comment without replies stands alone, without a no-data placeholder under it.
    options.emptyPlaceholder = false;
    m_list = new PagedListWidget(
        m_controller->list(),
        [rows](RefreshListView* view) { return new CommentDelegate(view, rows, wi(13)); }, options);
    m_list->setObjectName(QStringLiteral("replies"));
    // A post's sheet lists the replies alone; a content's sheet leads with its head comment.
    if (m_kind == CommentKind::Content) {
        CommentItemOptions first = rows;
        first.isFirst = true;
        auto* holder = new QWidget;
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(wi(13), 0, wi(13), 0);
        // The item shares m_head with whoever opened the sheet: a like given here is written to
        // that same map.
        hl->addWidget(new CommentItem(m_head, first));
        m_list->setHeader(holder);
    }
    // The header line stands over the list only; the loading and retry views fill the body.
    const auto showTitle = [this] {
        // The close button sits in this line and is hidden with it; the back keys and the backdrop
        // still close the sheet then.
        m_titleLine->setVisible(m_list->shown() == PagedListWidget::Shown::Rows);
    };
    connect(m_controller->list(), &PagedList::changed, this, showTitle);
    // Run once by hand, since the list has not signalled a change yet and the line would otherwise
    // start out visible.
    showTitle();
    bl->addWidget(m_list, 1);
    // A tap on the content sheet's body leaves reply mode.
    if (m_kind == CommentKind::Content)
        connect(m_list, &PagedListWidget::blankTapped, this, &RepliesSheet::resetXcfocusNode);

    m_focus = new FocusNode(this);
    InputContainerOptions io;
    io.focusNode = m_focus;
    // The input hands over its toggle through this callback. m_inputToggle may be empty until
    // then, so each use tests it first.
    io.onEventComplete = [self](InputToggle toggle) {
        if (self)
            self->m_inputToggle = std::move(toggle);
    };
    // Left unset for a post, whose rows have no onReply and so cannot put the sheet into reply
    // mode.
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
    // Loading comes last, when the list, the title line's handler and the input are all in place
    // for the first change.
    m_controller->list()->load();
}

ListConfig RepliesSheet::listConfig() {
    ListConfig config;
    // The post sheet's call sends its own "limit"; the content sheet's sends none.
    config.limit = std::nullopt;
    config.failure = ListConfig::Failure::ShowError;
    return config;
}

PagedList* RepliesSheet::list() const {
    return m_controller->list();
}

CommentItemOptions RepliesSheet::rowOptions() {
    CommentItemOptions o;
    o.kind = m_kind;
    o.isSecond = true;
    // The rows do not get the real thread id; a reply sent from this sheet takes it from m_id in
    // inputTxt().
    o.id = QStringLiteral("0");
    // The rows of a post's sheet reply to no one and open nothing.
    if (m_kind == CommentKind::Content) {
        QPointer<RepliesSheet> self(this);
        o.onReply = [self](const QString& hint, const QString& id) {
            if (self)
                self->onReply(hint, id);
        };
        o.inputToggle = [self](bool open) {
            return self && self->m_inputToggle ? self->m_inputToggle(open) : false;
        };
    }
    return o;
}

QString RepliesSheet::headHint() const {
    // Both checks come before at("member"), which needs an object that holds the key.
    return Utils::txt(QStringLiteral("hf")) + u'@' +
           CardFields::text(m_head->is_object() && m_head->contains("member") ? m_head->at("member")
                                                                              : Json::object(),
                            "nickname");
}

// The panel takes the bottom 60 percent at full width: in a window 1000 high it is 600 high and
// starts at 400. What is left above it is the backdrop that mouseReleaseEvent() tests for.
void RepliesSheet::layoutPanel() {
    const int height = int(parentWidget()->height() * 0.6);
    m_panel->setGeometry(0, parentWidget()->height() - height, parentWidget()->width(), height);
}

// The setGeometry() call in the constructor does not arrive here at once: Qt holds back the resize
// event of a hidden widget until it is shown, and by then m_panel exists.
void RepliesSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanel();
}

bool RepliesSheet::eventFilter(QObject* watched, QEvent* event) {
    // Handled before the visibility test and without returning, so a hidden sheet follows the
    // window too and the window still gets its own event.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The filter sees the events of the whole application; those of other windows pass through
    // untouched.
    if (!isVisible() || !inWindow(watched))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, the key comes as a key press instead of running the pane's back.
        if (isBackKey(static_cast<QKeyEvent*>(event)) && !popupAbove()) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (isBackKey(static_cast<QKeyEvent*>(event)) && !popupAbove()) {
            closeSheet();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::BackButton && !popupAbove()) {
            // Only the press closes. The release and the double click of this button are swallowed
            // while the sheet is visible, so the page under it does not act on them.
            if (event->type() == QEvent::MouseButtonPress)
                closeSheet();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool RepliesSheet::isBackKey(const QKeyEvent* key) {
    const int k = key->key();
    // On macOS the arrow keys carry KeypadModifier. Without masking it, Alt+Left would not equal
    // AltModifier there.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // The back key counts with any modifiers, but Escape only alone and Left only with Alt, so
    // Shift+Escape or a plain Left still reaches the input.
    return k == Qt::Key_Back || (k == Qt::Key_Escape && mods == Qt::NoModifier) ||
           (k == Qt::Key_Left && mods == Qt::AltModifier);
}

bool RepliesSheet::inWindow(const QObject* object) const {
    // This takes in the page's widgets as well as the sheet's own, which is how a key aimed at the
    // page still closes the sheet.
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->window() == window();
    // A key with no widget in focus goes to the window itself.
    return object && object == static_cast<const QObject*>(window()->windowHandle());
}

bool RepliesSheet::isBeneath(const QWidget* widget) const {
    // The child of the window that holds `widget`: the sheet, a part of the window under it,
    // or a pop-up raised over it.
    const QWidget* top = widget;
    // Climbs until `top` is a direct child of the window, because only siblings can be compared by
    // stacking order.
    while (top && top->parentWidget() && top->parentWidget() != parentWidget())
        top = top->parentWidget();
    // The window itself, widgets of another window and anything inside the sheet are not beneath
    // it, so they may keep the focus.
    if (!top || top->parentWidget() != parentWidget() || top == this)
        return false;
    // Qt keeps sibling widgets in stacking order, and raise() moves one to the end. With the
    // children page, sheet, pop-up at 0, 1, 2, the page is beneath (0 < 1) and the pop-up is not.
    const QObjectList& order = parentWidget()->children();
    return order.indexOf(const_cast<QWidget*>(top)) <
           order.indexOf(const_cast<RepliesSheet*>(this));
}

bool RepliesSheet::popupAbove() const {
    // The pane's back action waits for the same pop-ups.
    return OverlayLayer::instance().hasModal() || !AlertOverlay::openOn(window()).isEmpty();
}

void RepliesSheet::mouseReleaseEvent(QMouseEvent* event) {
    // A tap on the dimmed backdrop closes the sheet.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeSheet();
}

// WA_DeleteOnClose defers the deletion to the event loop, so the event filter and the mouse
// handler can still return normally after this call.
void RepliesSheet::closeSheet() {
    close();
}

// Stores the target before opening the input. After a call with id "42", the next send() goes to
// comment 42 and the one after it to the head comment.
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

// m_replyId keeps its old value, which does no harm because send() reads it only while m_isReply
// is set.
void RepliesSheet::resetXcfocusNode() {
    m_isReply = false;
    m_hint = headHint();
    m_input->setHint(m_hint);
    m_focus->unfocus();
}

void RepliesSheet::send(const QString& text) {
    const QString headId = CardFields::text(*m_head, m_kind == CommentKind::Post ? "id" : "coid");
    if (m_isReply) {
        // The target is copied and reply mode ended before the request starts, so a target serves
        // one send only, even if that request fails.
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
    // An empty text sends nothing and just leaves reply mode.
    if (text.isEmpty()) {
        resetXcfocusNode();
        return;
    }
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("fbioz")));
    // The request runs with `busy` as its context, not the sheet. If the sheet is closed
    // meanwhile, the answer still ends the busy state and shows its message; only the reset of the
    // input is skipped.
    QPointer<RepliesSheet> self(this);
    auto done = [busy, self](std::optional<RawResponseModel> reply) {
        busy->finish();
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
