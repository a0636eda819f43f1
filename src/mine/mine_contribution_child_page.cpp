/*
 * Shows the contribution records of one review status in a tab that stays idle until it is
 * activated. The constructor builds the controller and the list widget but requests nothing; the
 * loading starts in onActivate. The status goes to both the request and the row delegate, so rows
 * are drawn for the status they were fetched with.
 */
#include "mine/mine_contribution_child_page.h"

#include "api/user_api.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_contribution_row_delegate.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"

#include <QLayout>

using DesktopExtension::wi;

ContributionChildPage::ContributionChildPage(qint64 status, QWidget* parent)
    : LazyPage({}, parent), m_status(status) {
    ListConfig config;
    config.limit = std::nullopt;
    // The error view stays until its retry has been answered.
    config.retryKeepsError = true;
    m_controller = new ListController(
        config,
        [status](const Json& params, QObject* context, RawDone done) {
            reqPostRecord(params.value("page", Json(1)), status, context, std::move(done));
        },
        this);
    // The margins depend on the screen scale, so they are set in a callback and not just once in
    // the constructor.
    ScreenScaler::follow(this, [this] { layout()->setContentsMargins(wi(13), wi(10), wi(13), 0); });
    m_listWidget = new PagedListWidget(list(),
                                       [status](RefreshListView* view) {
                                           auto* delegate =
                                               new MineContributionRowDelegate(view, status);
                                           return delegate;
                                       },
                                       {});
    layout()->addWidget(m_listWidget);
}

PagedList* ContributionChildPage::list() const {
    return m_controller->list();
}

void ContributionChildPage::onActivate() {
    list()->load();
}
