/*
 * Lists the reader's posts of one review state and reports the counts that arrive with the first
 * page. The constructor wires the controller, the cards and the event subscription, then asks for
 * page 1. Each request reads the filter from the settings box as it is sent. A refresh goes
 * through getData, which raises a request number before the list starts over, and a reply hands on
 * its counts only if that number has not changed since it was sent.
 */
#include "mine/mine_community_child_page.h"

#include "api/community_api.h"
#include "cards/card_fields.h"
#include "cards/utils_cards.h"
#include "global/app_global.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/busy_request.h"
#include "store/box_keys.h"
#include "store/eventbus_class.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "util/utils_format.h"

#include <QPointer>
#include <QVBoxLayout>

using DesktopExtension::wi;

CommunityChildPage::CommunityChildPage(QString type, OnCounts onCounts, QWidget* parent)
    : QWidget(parent), m_type(std::move(type)), m_onCounts(std::move(onCounts)) {
    // The request and reply lambdas hold the page weakly, so each can tell that it was destroyed
    // in the meantime.
    QPointer<CommunityChildPage> self(this);
    // The error view stays until its retry has been answered.
    m_controller = new ListController(
        ListConfig{.retryKeepsError = true},
        [self](const Json& params, QObject* context, RawDone done) {
            if (!self)
                return;
            const qint64 page = params.value("page", qint64(1));
            // Captured when the request leaves: if it goes out under number 2 and a refresh raises
            // the counter to 3 before the answer, the counts in that answer are skipped.
            const quint64 number = self->m_firstPageRequest;
            reqPostStatusList(self->m_type, Json(filter()), page, context,
                              [self, page, number,
                               done = std::move(done)](std::optional<RawResponseModel> reply) {
                                  const bool latest = self && number == self->m_firstPageRequest;
                                  if (latest && page == 1 && reply && reply->data.is_object() &&
                                      self->m_onCounts) {
                                      QStringList counts;
                                      for (const char* key :
                                           {"pass_ct", "wait_ct", "unpass_ct", "wait_release_ct"})
                                          counts
                                              << countText(CardFields::integer(reply->data, key));
                                      self->m_onCounts(counts);
                                  }
                                  // Runs for stale and failed replies too, so the list learns how
                                  // its request ended; the test above holds back only the counts.
                                  done(std::move(reply));
                              });
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(wi(13), 0, wi(13), 0);
    PostCardOptions cards;
    cards.isTime = true;
    m_listWidget = new PagedListWidget(list(),
                                       [this, cards](RefreshListView* view) {
                                           ContentCardDelegate* delegate =
                                               Utils::postModuleUI(view, cards);
                                           return delegate;
                                       },
                                       {.emptyRefreshable = true});
    layout->addWidget(m_listWidget);
    m_subscription = UtilEventbus::instance().on(this, [this](const EventbusClass& event) {
        if (event.name() == QLatin1String("boggler_refresh"))
            getData(true);
    });
    // Raised before load(), so the first request carries number 1.
    ++m_firstPageRequest;
    list()->load();
}

QString CommunityChildPage::countText(qint64 count) {
    // The test is made on the finished text, so a count of 0 leaves the tab title without a
    // number.
    const QString text = Utils::renderFixedNumber(count);
    return text == QLatin1String("0") ? QString() : text;
}

qint64 CommunityChildPage::filter() {
    if (!AppGlobal::settingsBox)
        return 0;
    return BoxKeys::isSubscribe.read(*AppGlobal::settingsBox).value_or(0);
}

PagedList* CommunityChildPage::list() const {
    return m_controller->list();
}

void CommunityChildPage::getData(bool isShow) {
    ++m_firstPageRequest;
    // The overlay is a child of this page and may be gone before the refresh ends, hence the weak
    // pointer in the callback.
    QPointer<BusyRequest> busy;
    if (isShow) {
        busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
        busy->setParent(this);
    }
    // A refresh makes the list drop every page still on its way for the old filter.
    list()->refresh([busy] {
        if (busy)
            busy->finish();
    });
}
