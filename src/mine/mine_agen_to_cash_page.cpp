#include "mine/mine_agen_to_cash_page.h"

#include "page/empty_page_state.h"

MineAgenToCashPage::MineAgenToCashPage(const QString& mode, QWidget* parent)
    : BaseWidget(parent), m_mode(mode) {}

BaseWidgetState* MineAgenToCashPage::cState() {
    return new EmptyPageState;
}
