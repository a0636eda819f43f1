#pragma once

#include "model/json.h"

#include <QList>
#include <QWidget>

class GenCustomNav;
class LazyPage;

/// The community tab: a bar of the configured community tabs, each over its feed (the follow
/// feed, the subscription feed, or the sort tabs of a general tab), made when its tab is first
/// selected. Starts on the first tab marked "current", else on the first tab.
class CommunityPage : public QWidget {
    Q_OBJECT
public:
    explicit CommunityPage(QWidget* parent = nullptr);

    /// The tabs as the configuration had them when the page was made.
    const QList<Json>& tabs() const { return m_tabs; }
    /// The position of the first tab whose "current" is 1; -1 when there is none.
    int currentIndex() const { return m_currentIndex; }
    /// The tab selected first.
    int initialIndex() const { return std::max(0, m_currentIndex); }
    /// The bar; null for an empty tab list.
    GenCustomNav* nav() const { return m_nav; }
    /// The view of tab `index`; null until that tab has been selected.
    QWidget* tabView(int index) const;

    /// The view a tab item stands for, by its "type".
    static QWidget* viewFor(const Json& item);

private:
    QList<Json> m_tabs;
    int m_currentIndex = -1;
    QList<LazyPage*> m_pages;
    GenCustomNav* m_nav = nullptr;
};
