/*
 * Turns the configured tab list into a bar whose pages are built lazily. The constructor copies
 * the tabs, finds the one marked current, wraps each in a LazyPage that gets its view from
 * viewFor(), and activates the starting page itself. Later changes of tab go through
 * LazyPage::showOnly(). m_pages keeps the order of m_tabs, so one index serves both.
 */
#include "community/community_page.h"

#include "cards/card_fields.h"
#include "community/community_follow_page.h"
#include "community/community_recom_page.h"
#include "community/community_scribe_page.h"
#include "lists/lazy_page.h"
#include "overlays/status_stack.h"
#include "shell/gen_custom_nav.h"
#include "store/base_store.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

using DesktopExtension::px;

CommunityPage::CommunityPage(QWidget* parent) : QWidget(parent) {
    if (const auto& config = BaseStore::instance().config())
        m_tabs = config->community_config;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (CardFields::integer(m_tabs.at(i), "current") == 1) {
            m_currentIndex = i;
            break;
        }
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(0);
    // The spacer is kept at hand because its height follows the scale; a size changed after it
    // joined the layout takes effect only once the layout is invalidated.
    QSpacerItem* top = column->itemAt(0)->spacerItem();
    ScreenScaler::follow(this, [top, column] {
        top->changeSize(0, px(StyleTheme::topHeight()), QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->invalidate();
    });
    // Returning here leaves m_nav null and m_pages empty, so tabView() gives null for every index
    // and the clamp below never meets an empty range.
    if (m_tabs.isEmpty()) {
        auto* area = new QWidget;
        auto* status = new StatusStack(area);
        status->setStatus(StatusStack::Status::Empty);
        status->view(StatusStack::Status::Empty)->setObjectName(QStringLiteral("communityNoTabs"));
        column->addWidget(area, 1);
        return;
    }

    QList<QWidget*> pages;
    QStringList titles;
    for (const Json& item : m_tabs) {
        // The page copies its item, since the view may be built long after this loop ends.
        auto* page = new LazyPage([item] { return viewFor(item); });
        m_pages << page;
        pages << page;
        titles << CardFields::string(item, "name");
    }
    GenCustomNavOptions options;
    options.isCenter = true;
    // No tab marked current: the first one.
    options.initIndex = initialIndex();
    m_nav = new GenCustomNav(pages, titles, options);
    m_nav->setObjectName(QStringLiteral("communityTabs"));
    column->addWidget(m_nav, 1);
    // A feed left is let go; shown again, it starts anew from page 1.
    connect(m_nav, &GenCustomNav::currentChanged, this,
            [this](int index) { LazyPage::showOnly(m_pages, index); });
    // The bar is connected only after it is made, so its starting tab is activated by hand.
    m_pages.at(std::clamp(m_nav->currentIndex(), 0, int(m_pages.size()) - 1))->activate();
}

QWidget* CommunityPage::tabView(int index) const {
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    return m_pages.at(index)->content();
}

QWidget* CommunityPage::viewFor(const Json& item) {
    const QString type = CardFields::string(item, "type");
    const qint64 id = CardFields::integer(item, "id");
    if (type == QLatin1String("follow"))
        return new CommunityFollowPage(type, id);
    if (type == QLatin1String("subscription"))
        return new CommunityScribePage(type, id);
    // Every other type is treated as a general tab.
    return new CommunityRecomPage(type, id);
}
