/*
 * Loads one kind of reply list and marks the replies as read when its first page arrives. The
 * constructor wires the controller, the request and the list widget, then starts the load. Each
 * reply goes to the list first and may then set off the reset of the unread count, which ends in
 * an event on the bus.
 */
#include "mine/mine_reply_comments_child_page.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "api/home_api.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_reply_row_delegate.h"
#include "store/base_store.h"
#include "store/eventbus_class.h"
#include "store/util_eventbus.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

// The reset belongs to the store, not to the tab: it runs to its end after the page has closed.
void resetUnread() {
    mineUserResetUnreadMsg(QCoreApplication::instance(), [](std::optional<RawResponseModel>) {
        // The count changes before the event fires, so a listener that reads the store finds the
        // new value.
        BaseStore::instance().setUnread();
        UtilEventbus::instance().fire(EventbusClass(QStringLiteral("unread")));
    });
}

} // namespace

ReplyCommentsChildPage::ReplyCommentsChildPage(int kind, QWidget* parent)
    : QWidget(parent), m_kind(kind) {
    ListConfig config;
    config.limit = std::nullopt;
    // Must exist before the list widget is made, because list() reads it.
    m_controller = new ListController(
        config,
        [kind](const Json& params, QObject* context, RawDone done) {
            const qint64 page = params.value("page", qint64(1));
            // Wraps the list's own callback to add the reset: page 1 with an object as data
            // triggers it, while page 2, a missing reply or null data does not.
            RawDone then = [page, done = std::move(done)](std::optional<RawResponseModel> reply) {
                // Worked out before done(), which moves the reply away.
                const bool firstPage = page == 1 && reply && reply->data.is_object();
                done(std::move(reply));
                if (firstPage)
                    resetUnread();
            };
            if (kind == 1)
                minePostCommentsList(page, context, std::move(then));
            else
                mineArticleCommentsList(page, context, std::move(then));
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listWidget = new PagedListWidget(list(),
                                       [kind](RefreshListView* view) {
                                           auto* delegate =
                                               new MineReplyRowDelegate(view, kind == 1);
                                           return delegate;
                                       },
                                       {});
    layout->addWidget(m_listWidget);
    // Comes last, when the list widget is already in place to show the load.
    list()->load();
}

PagedList* ReplyCommentsChildPage::list() const {
    return m_controller->list();
}
