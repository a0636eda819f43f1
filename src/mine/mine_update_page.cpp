#include "mine/mine_update_page.h"

#include "page/empty_page_state.h"

MineUpdatePage::MineUpdatePage(const QString& type, const QString& title, QWidget* parent)
    : BaseWidget(parent), m_type(type), m_title(title) {}

BaseWidgetState* MineUpdatePage::cState() {
    return new EmptyPageState;
}
