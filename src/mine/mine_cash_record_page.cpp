/*
 * Shows the withdrawal records as a paged list. onCreate() makes the controller and starts the
 * load, and pageBody() puts a list widget over the controller's list, so onCreate() has to come
 * first. The controller belongs to the state and not to the body, so the records outlast a rebuilt
 * body.
 */
#include "mine/mine_cash_record_page.h"

#include "api/payment_api.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_cash_record_delegate.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

MineCashRecordPage::MineCashRecordPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineCashRecordPage::cState() {
    return new MineCashRecordPageState;
}

void MineCashRecordPageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("txjl"))});
    ListConfig config;
    config.limit = 10;
    // The data is the list of records itself.
    config.rowsKey.clear();
    m_controller = new ListController(
        config,
        [](const Json& params, QObject* context, RawDone done) {
            // The parameters come in as const, so the status is set on a copy; it replaces a
            // status already there.
            Json map = params;
            map["status"] = 1;
            reqCashWithdrawList(map, context, std::move(done));
        },
        this);
    m_controller->list()->load();
}

QWidget* MineCashRecordPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    const int side = int(StyleTheme::singleMargin());
    // The records' list keeps 13 units inside on every side.
    const int inner = DesktopExtension::wi(13);
    outer->setContentsMargins(side + inner, inner, side + inner, inner);
    // The list is made once and kept at a new scale.
    if (!m_listWidget)
        m_listWidget = new PagedListWidget(
            m_controller->list(),
            [](RefreshListView* view) { return new MineCashRecordDelegate(view); }, {});
    // Adding the widget to the layout also moves it into the new body. Qt deletes children with
    // their parent, so a list still inside an old body would go with it.
    outer->addWidget(m_listWidget);
    return body;
}
