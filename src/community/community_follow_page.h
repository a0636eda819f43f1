#pragma once

#include "community/community_feed.h"

#include <QString>

/// The feed of the authors the reader follows: the banner over the post cards; without posts
/// the empty placeholder stands under the banner and the feed can still be pulled to refresh.
class CommunityFollowPage : public CommunityFeed {
    Q_OBJECT
public:
    CommunityFollowPage(const QString& type, qint64 id, QWidget* parent = nullptr);

    const QString& type() const { return m_type; }
    qint64 id() const { return m_id; }

protected:
    void request(int page, QObject* context, RawDone done) override;

private:
    QString m_type;
    qint64 m_id;
};
