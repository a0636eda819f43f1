#pragma once

#include "model/json.h"

#include <QList>
#include <QString>
#include <QWidget>

class CommunityTypePage;
class GenCustomNav;
class LazyPage;

/// A community tab of the general kind: a pill bar of the configured sort tabs, each over its
/// own category feed, made when its sort tab is first selected.
class CommunityRecomPage : public QWidget {
    Q_OBJECT
public:
    CommunityRecomPage(const QString& type, qint64 id, QWidget* parent = nullptr);

    const QString& type() const { return m_type; }
    qint64 id() const { return m_id; }
    /// The sort tabs as the configuration had them when the page was made.
    const QList<Json>& sortTabs() const { return m_sortTabs; }
    GenCustomNav* nav() const { return m_nav; }
    /// The feed of sort tab `index`; null until that tab has been selected.
    CommunityTypePage* feed(int index) const;

private:
    QString m_type;
    qint64 m_id;
    QList<Json> m_sortTabs;
    QList<LazyPage*> m_pages;
    GenCustomNav* m_nav = nullptr;
};
