#include "mine/mine_vrecord_page.h"

#include "page/empty_page_state.h"

MineVrecordPage::MineVrecordPage(const QString& type, QWidget* parent)
    : BaseWidget(parent), m_type(type) {}

BaseWidgetState* MineVrecordPage::cState() {
    return new EmptyPageState;
}
