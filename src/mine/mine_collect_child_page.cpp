/*
 * Shows one list of favourites, articles or posts as the constructor's flag decides. A
 * ListController turns each page request into the matching API call, and a PagedListWidget draws
 * that controller's list with the cards that fit. The flag is fixed for the life of the widget, so
 * the request and the cards cannot drift apart.
 */
#include "mine/mine_collect_child_page.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "cards/utils_cards.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "theme/desktop_extension.h"
#include "util/json_value_text.h"

#include <QVBoxLayout>

using DesktopExtension::wi;

CollectChildPage::CollectChildPage(bool isArticles, QWidget* parent)
    : QWidget(parent), m_isArticles(isArticles) {
    ListConfig config;
    config.limit = std::nullopt;
    config.cursorKey = "lastIx";
    m_controller = new ListController(
        config,
        [isArticles](const Json& params, QObject* context, RawDone done) {
            // A request without a page number counts as page 1; the cursor is passed along as text
            // next to it.
            const qint64 page = params.value("page", qint64(1));
            const QString cursor = Utils::jsonText(params, "lastIx");
            if (isArticles)
                reqArticleCollectList(page, cursor, context, std::move(done));
            else
                reqPostCollectList(page, cursor, context, std::move(done));
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(wi(13), 0, wi(13), 0);
    m_listWidget = new PagedListWidget(list(),
                                       [this](RefreshListView* view) {
                                           ContentCardDelegate* delegate =
                                               m_isArticles ? Utils::newsModuleUI(view)
                                                            : Utils::postModuleUI(view);
                                           return delegate;
                                       },
                                       {});
    // The layout makes this page the parent of the list widget, which was created without one.
    layout->addWidget(m_listWidget);
    list()->load();
}

PagedList* CollectChildPage::list() const {
    return m_controller->list();
}
