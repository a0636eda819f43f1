/*
 * Shows one ranking whose request path and extra keys come from a JSON entry. The constructor
 * builds the list and its widget but sends nothing; onActivate() starts the load. For each page
 * the loader takes the path from pathOf() and the keys from requestOf(), and hands the converted
 * reply back to the list.
 */
#include "past/past_rank_child_page.h"

#include "api/home_api.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "past/rank_row_delegate.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"

#include <QLayout>

namespace {

constexpr int kLimit = 15;

} // namespace

PastRankChildPage::PastRankChildPage(const Json& entry, QWidget* parent)
    : LazyPage({}, parent), m_entry(entry) {
    // Made before the widget, which takes the list and whose callback reads its model.
    m_list = new PagedList(
        [this](int page, QObject* context, std::function<void(PagedList::Page)> done) {
            reqRankList(pathOf(m_entry), requestOf(m_entry, page), context,
                        [done = std::move(done)](std::optional<RawResponseModel> reply) {
                            done(listPageOf(std::move(reply)));
                        });
        },
        this);
    ScreenScaler::follow(this, [this] {
        layout()->setContentsMargins(DesktopExtension::wi(13), DesktopExtension::wi(10),
                                     DesktopExtension::wi(13), 0);
    });
    m_listWidget = new PagedListWidget(m_list,
                                       [this](RefreshListView* view) {
                                           auto* delegate = new RankRowDelegate(view);
                                           view->setModel(m_list->model());
                                           view->viewport()->setCursor(Qt::PointingHandCursor);
                                           return delegate;
                                       },
                                       // An empty ranking can still be pulled to load again.
                                       {.emptyRefreshable = true});
    layout()->addWidget(m_listWidget);
}

Json PastRankChildPage::requestOf(const Json& entry, int page) {
    // Starts as an object so that the keys below can be set even when the entry is null or its
    // "params_list" is not an object.
    Json params = Json::object();
    if (entry.is_object()) {
        const auto it = entry.find("params_list");
        if (it != entry.end() && it->is_object())
            params = *it;
    }
    // Written after the entry's keys so that the paging wins: {"sort": "a", "page": 9} asked for
    // page 2 becomes {"sort": "a", "page": 2, "limit": 15}.
    params["page"] = page;
    params["limit"] = kLimit;
    return params;
}

QString PastRankChildPage::pathOf(const Json& entry) {
    if (!entry.is_object())
        return QString();
    const auto it = entry.find("api_list");
    // A value that is not a string counts as absent.
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                : QString();
}

void PastRankChildPage::onActivate() {
    // Loading here and not in the constructor lets a page be built together with its siblings
    // without sending a request.
    m_list->load();
}
