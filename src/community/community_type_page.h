#pragma once

#include "community/community_feed.h"

#include <QString>

/// The feed of one category (under a sort tab of the community tab) or of one topic (on the
/// topic page): banner, topic strip and rule tip over the post cards.
class CommunityTypePage : public CommunityFeed {
    Q_OBJECT
public:
    /// `id` is the category's id for a category feed and the topic's id for a topic feed.
    CommunityTypePage(const QString& type, const QString& sort, qint64 id, bool isCategoryFeed,
                      QWidget* parent = nullptr);

    const QString& type() const { return m_type; }
    const QString& sort() const { return m_sort; }
    qint64 id() const { return m_id; }
    bool isCategoryFeed() const { return m_isCategoryFeed; }

protected:
    void request(int page, QObject* context, RawDone done) override;

private:
    QString m_type;
    QString m_sort;
    qint64 m_id;
    bool m_isCategoryFeed;
};
