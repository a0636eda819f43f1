/*
 * Shows order records page by page: onCreate() sets up a controller that requests each page for
 * the page's type and starts the first load, and pageBody() then builds the list on that
 * controller, so it must run after onCreate().
 */
#include "mine/mine_vrecord_page.h"

#include "api/payment_api.h"
#include "cards/card_fields.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_order_row_delegate.h"
#include "mine/mine_record_list.h"
#include "text/text_table.h"

// An empty type becomes "0", so requests carry a type in every case.
MineVrecordPage::MineVrecordPage(const QString& type, QWidget* parent)
    : BaseWidget(parent), m_type(type.isEmpty() ? QStringLiteral("0") : type) {}

BaseWidgetState* MineVrecordPage::cState() {
    return new MineVrecordPageState;
}

void MineVrecordPageState::onCreate() {
    setAppTitle({.title = Utils::txt("czjl")});
    const QString type = page<MineVrecordPage>()->type();
    ListConfig config;
    config.rowsKey.clear();
    // The loader runs again for later pages, so it holds its own copy of the type.
    m_controller = new ListController(
        config,
        [type](const Json& params, QObject* context, RawDone done) {
            reqOrderList(CardFields::integer(params, "page"), type, context, std::move(done));
        },
        this);
    m_controller->list()->load();
}

// A body that already exists is returned as it is.
QWidget* MineVrecordPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    return mineRecordBody(
        m_controller, [](RefreshListView* view) { return new MineOrderRowDelegate(view); }, m_list);
}
