/*
 * Lists the income records of posts, page by page. onCreate sets the title, creates the controller
 * and starts the first load; pageBody then puts a list widget on that controller's list, so it
 * relies on onCreate having run.
 */
#include "mine/mine_earn_list_page.h"

#include "api/user_api.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_earn_record_delegate.h"
#include "text/text_table.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

MineEarnListPage::MineEarnListPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineEarnListPage::cState() {
    return new MineEarnListPageState;
}

void MineEarnListPageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("symx"))});
    ListConfig config;
    config.limit = 10;
    m_controller = new ListController(
        config,
        [](const Json& params, QObject* context, RawDone done) {
            // The fixed source goes in first and the paging parameters are merged over it, so a
            // key present in both takes its value from params.
            Json map = Json::object();
            map["source"] = "post";
            map.update(params);
            getEarnProfitList(map, context, std::move(done));
        },
        this);
    m_controller->list()->load();
}

QWidget* MineEarnListPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    // Layout margins are whole pixels, so a fractional margin is cut down.
    const int side = int(StyleTheme::singleMargin());
    outer->setContentsMargins(side, 0, side, 0);
    // The list is made once and kept at a new scale.
    if (!m_listWidget)
        m_listWidget = new PagedListWidget(
            m_controller->list(),
            [](RefreshListView* view) { return new MineEarnRecordDelegate(view); }, {});
    // On a later build this reparents the kept list into the new body.
    outer->addWidget(m_listWidget);
    return body;
}
