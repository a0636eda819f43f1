/*
 * Feeds CommunityFeed with the subscription posts: each page asks reqHomePostList() for the given
 * type and id, with the sort fixed to "new".
 */
#include "community/community_scribe_page.h"

#include "api/community_api.h"

CommunityScribePage::CommunityScribePage(const QString& type, qint64 id, QWidget* parent)
    : CommunityFeed(Kind::Subscription, parent), m_type(type), m_id(id) {
    start();
}

void CommunityScribePage::request(int page, QObject* context, RawDone done) {
    reqHomePostList(Json(m_type.toStdString()), Json("new"), Json(m_id), page, context,
                    std::move(done));
}
