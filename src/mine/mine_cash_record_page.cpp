#include "mine/mine_cash_record_page.h"

#include "page/empty_page_state.h"

MineCashRecordPage::MineCashRecordPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineCashRecordPage::cState() {
    return new EmptyPageState;
}
