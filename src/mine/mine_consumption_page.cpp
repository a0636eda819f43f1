/*
 * Creates the list controller and starts its first request in onCreate, so that pageBody only has
 * to hand that controller and a row delegate to the shared record body.
 */
#include "mine/mine_consumption_page.h"

#include "api/user_api.h"
#include "cards/card_fields.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_record_list.h"
#include "mine/mine_spending_row_delegate.h"
#include "text/text_table.h"

MineConsumptionPage::MineConsumptionPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineConsumptionPage::cState() {
    return new MineConsumptionPageState;
}

void MineConsumptionPageState::onCreate() {
    setAppTitle({.title = Utils::txt("xfmx")});
    ListConfig config;
    config.rowsKey.clear();
    // The controller belongs to the state and not to a body, so a body built later works on the
    // same list.
    m_controller = new ListController(
        config,
        [](const Json& params, QObject* context, RawDone done) {
            reqConsumption(CardFields::integer(params, "page"), context, std::move(done));
        },
        this);
    m_controller->list()->load();
}

QWidget* MineConsumptionPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    // This call is the one place where m_list is handed out, so listWidget() depends on it.
    return mineRecordBody(
        m_controller, [](RefreshListView* view) { return new MineSpendingRowDelegate(view); },
        m_list);
}
