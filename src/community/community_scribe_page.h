#pragma once

#include "community/community_feed.h"

#include <QString>

/// The feed of the clubs the reader has joined: as the follow feed, with its banner always
/// playing, cards without the club button, and no events heard.
class CommunityScribePage : public CommunityFeed {
    Q_OBJECT
public:
    CommunityScribePage(const QString& type, qint64 id, QWidget* parent = nullptr);

    const QString& type() const { return m_type; }
    qint64 id() const { return m_id; }

protected:
    void request(int page, QObject* context, RawDone done) override;

private:
    QString m_type;
    qint64 m_id;
};
