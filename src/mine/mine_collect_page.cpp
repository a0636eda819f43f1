/*
 * Builds the favourites page from two tabs, articles at index 0 and posts at index 1, with a side
 * column to their right. The state makes the tabs during the first body build. Later bodies
 * receive the same widgets, so the lists keep what they have loaded.
 */
#include "mine/mine_collect_page.h"

#include "mine/mine_collect_child_page.h"
#include "mine/mine_tab_nav.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"

#include <QHBoxLayout>

MineCollectPage::MineCollectPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineCollectPage::cState() {
    return new MineCollectPageState;
}

CollectChildPage* MineCollectPageState::tab(int index) const {
    // The result is null before the first body is built, and also once a tab has been destroyed,
    // since its QPointer clears itself.
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data() : nullptr;
}

void MineCollectPageState::onCreate() {
    setAppTitle({Utils::txt(QStringLiteral("wdsc"))});
}

QWidget* MineCollectPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tabs with their lists, and the column, are made once and kept at a new scale.
    if (!m_nav) {
        auto* articles = new CollectChildPage(true);
        auto* posts = new CollectChildPage(false);
        m_tabs = {articles, posts};
        m_nav = MineTabNav::lineTabs(
            {articles, posts},
            {Utils::txt(QStringLiteral("wenzhan")), Utils::txt(QStringLiteral("tiez"))}, 30, 13);
        m_column = new RightModuleUI(Qt::white, false);
    }
    row->addWidget(m_nav, 1);
    row->addWidget(m_column);
    return body;
}
