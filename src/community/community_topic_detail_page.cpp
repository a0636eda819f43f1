#include "community/community_topic_detail_page.h"

#include "page/empty_page_state.h"

CommunityTopicDetailPage::CommunityTopicDetailPage(const QString& topicId, QWidget* parent)
    : BaseWidget(parent), m_topicId(topicId) {}

BaseWidgetState* CommunityTopicDetailPage::cState() {
    return new EmptyPageState;
}
