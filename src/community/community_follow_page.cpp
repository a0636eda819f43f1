/*
 * Requests each page with the type and id it was given; start() waits for the constructor body
 * because request() reads both.
 */
#include "community/community_follow_page.h"

#include "api/community_api.h"

CommunityFollowPage::CommunityFollowPage(const QString& type, qint64 id, QWidget* parent)
    : CommunityFeed(Kind::Follow, parent), m_type(type), m_id(id) {
    start();
}

void CommunityFollowPage::request(int page, QObject* context, RawDone done) {
    reqHomePostList(Json(m_type.toStdString()), Json("new"), Json(m_id), page, context,
                    std::move(done));
}
