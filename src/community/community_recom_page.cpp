/*
 * Shows one community tab as several feeds that differ only in their sort. Each configured sort
 * tab becomes a LazyPage that makes a CommunityTypePage from the shared type and id and its own
 * sort value; the bar's changes decide which page is active. feed() looks up the one at an index.
 */
#include "community/community_recom_page.h"

#include "cards/card_fields.h"
#include "community/community_type_page.h"
#include "lists/lazy_page.h"
#include "shell/gen_custom_nav.h"
#include "store/base_store.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

CommunityRecomPage::CommunityRecomPage(const QString& type, qint64 id, QWidget* parent)
    : QWidget(parent), m_type(type), m_id(id) {
    if (const auto& config = BaseStore::instance().config())
        m_sortTabs = config->community_sort_tab;

    QList<QWidget*> pages;
    QStringList titles;
    for (const Json& tab : m_sortTabs) {
        const QString sort = CardFields::string(tab, "sort");
        auto* page = new LazyPage(
            [type, sort, id]() -> QWidget* { return new CommunityTypePage(type, sort, id, true); });
        m_pages << page;
        pages << page;
        titles << CardFields::string(tab, "name");
    }
    GenCustomNavOptions options;
    options.type = GenCustomNavType::cover;
    options.labelPadding = 10;
    options.selectStyle = StyleTheme::font_red_246_14.now();
    options.defaultStyle = StyleTheme::font_black_31_14.now();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_nav = new GenCustomNav(pages, titles, options);
    m_nav->setObjectName(QStringLiteral("communitySortTabs"));
    column->addWidget(m_nav, 1);
    // A feed left is let go; shown again, it starts anew from page 1.
    connect(m_nav, &GenCustomNav::currentChanged, this,
            [this](int index) { LazyPage::showOnly(m_pages, index); });
    // Without sort tabs the bar is still made, but there is no page to start, and std::clamp needs
    // its upper bound, then -1, not to lie below 0.
    if (!m_pages.isEmpty())
        m_pages.at(std::clamp(m_nav->currentIndex(), 0, int(m_pages.size()) - 1))->activate();
}

CommunityTypePage* CommunityRecomPage::feed(int index) const {
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    // A page without a feed gives null, since the cast passes null on.
    return qobject_cast<CommunityTypePage*>(m_pages.at(index)->content());
}
