#include "community/community_class_select_page.h"

#include "page/empty_page_state.h"

CommunityClassSelectPage::CommunityClassSelectPage(const QString& topicId, QWidget* parent)
    : BaseWidget(parent), m_topicId(topicId) {}

BaseWidgetState* CommunityClassSelectPage::cState() {
    return new EmptyPageState;
}
