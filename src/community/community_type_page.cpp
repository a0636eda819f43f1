/*
 * Serves two kinds of feed through one class, with m_isCategoryFeed choosing the request for each
 * page.
 */
#include "community/community_type_page.h"

#include "api/community_api.h"

CommunityTypePage::CommunityTypePage(const QString& type, const QString& sort, qint64 id,
                                     bool isCategoryFeed, QWidget* parent)
    : CommunityFeed(Kind::Type, parent), m_type(type), m_sort(sort), m_id(id),
      m_isCategoryFeed(isCategoryFeed) {
    // Called once the members are set, because request() reads them.
    start();
}

void CommunityTypePage::request(int page, QObject* context, RawDone done) {
    if (m_isCategoryFeed)
        reqHomePostList(Json(m_type.toStdString()), Json(m_sort.toStdString()), Json(m_id), page,
                        context, std::move(done));
    else
        reqTopicPostList(m_id, m_sort, Json(qint64(page)), context, std::move(done));
}
