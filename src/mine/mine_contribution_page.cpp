/*
 * Shows a contributor's articles in four tabs, one child page for each review status, next to a
 * side column. pageBody builds the tabs once and keeps them through later builds, while the frame
 * around them is made anew. A tab's page is activated when it becomes current, and the one shown
 * at the start is activated by hand.
 */
#include "mine/mine_contribution_page.h"

#include "cards/utils_views.h"
#include "mine/mine_contribution_child_page.h"
#include "mine/mine_tab_nav.h"
#include "page/page_header.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using DesktopExtension::w;

MineContributionPage::MineContributionPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineContributionPage::cState() {
    return new MineContributionPageState;
}

// The order has to match the title keys in pageBody, which pairs the two by index: tab 0 sends 2
// under "yfb", tab 2 sends 0 under "dsh".
QList<qint64> MineContributionPageState::tabStatuses() {
    return {2, 3, 0, 1};
}

// Gives null for an index out of range and for a page that has been destroyed, so callers test the
// result.
ContributionChildPage* MineContributionPageState::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data() : nullptr;
}

QWidget* MineContributionPageState::appbar() {
    // The page draws its own header.
    return nullptr;
}

QWidget* MineContributionPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QWidget;
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* back = PageHeader::backArrow(27, 40, [this] { finish(); });
    column->addWidget(Utils::createNav(back, Utils::txt(QStringLiteral("wdtg"))));

    // The tabs with their lists, and the column, are made once and kept at a new scale.
    if (!m_nav) {
        const QStringList keys = {QStringLiteral("yfb"), QStringLiteral("tgdhd"),
                                  QStringLiteral("dsh"), QStringLiteral("bjj")};
        QList<QWidget*> pages;
        QStringList titles;
        for (int i = 0; i < keys.size(); ++i) {
            auto* page = new ContributionChildPage(tabStatuses().at(i));
            m_tabs << page;
            pages << page;
            titles << Utils::txt(keys.at(i));
        }
        m_nav = MineTabNav::pillTabs(pages, titles);
        connect(m_nav, &GenCustomNav::currentChanged, this, [this](int index) {
            if (ContributionChildPage* page = tab(index))
                page->activate();
        });
        // The tab shown first was current before the connection above was made, so no signal
        // activates it.
        if (ContributionChildPage* page = tab(m_nav->currentIndex()))
            page->activate();
        m_column = new RightModuleUI(Qt::white, false);
    }
    // On a later build this moves the kept tabs out of the former body into the new one; the side
    // column below moves the same way.
    column->addWidget(m_nav, 1);
    row->addWidget(main, 1);
    row->addWidget(m_column);
    return body;
}
