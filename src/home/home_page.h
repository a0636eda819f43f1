#pragma once

#include "home/home_content_page.h"
#include "shell/gen_custom_nav.h"

#include "model/json.h"

#include <QPointer>
#include <QWidget>

class StatusStack;

/// The home tab: the site's categories as a tab bar over swipeable pages, one list page per
/// category, under the desktop header. Loads the categories once, when it is made.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

    /// The categories of the last good reply.
    const Json& categories() const { return m_categories; }
    /// The tab shown first: the first category marked "show_first", else the first.
    int initialIndex() const { return m_initialIndex; }
    bool isNetError() const { return m_netError; }
    /// The tab bar over the category pages; null until categories have arrived.
    GenCustomNav* nav() const { return m_nav; }
    /// The list page of category `index`; null outside the list.
    HomeContentPage* contentPage(int index) const;

private:
    void loadCategories();
    void render();
    void buildTabs();
    QWidget* header();

    Json m_categories = Json::array();
    int m_initialIndex = 0;
    bool m_netError = false;

    StatusStack* m_status = nullptr;
    QPointer<QWidget> m_tabs;
    QPointer<QWidget> m_header;
    QPointer<GenCustomNav> m_nav;
    QList<QPointer<HomeContentPage>> m_pages;
};
