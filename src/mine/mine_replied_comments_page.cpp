/*
 * Shows two reply lists in tabs beside the right-hand column. The page only creates its state; the
 * state builds the tabs on the first pageBody() and places the same widgets again in later bodies.
 */
#include "mine/mine_replied_comments_page.h"

#include "mine/mine_reply_comments_child_page.h"
#include "mine/mine_tab_nav.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"

#include <QHBoxLayout>

using DesktopExtension::wi;

MineRepliedCommentsPage::MineRepliedCommentsPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineRepliedCommentsPage::cState() {
    return new MineRepliedCommentsPageState;
}

// Null also when the tab itself has been deleted, since the list holds QPointers.
ReplyCommentsChildPage* MineRepliedCommentsPageState::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data() : nullptr;
}

void MineRepliedCommentsPageState::onCreate() {
    setAppTitle({Utils::txt(QStringLiteral("plhf"))});
}

QWidget* MineRepliedCommentsPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tabs with their lists, and the column, are made once and kept at a new scale.
    if (!m_nav) {
        // The kinds 0 and 1 match the positions in m_tabs and the order of the titles, so all
        // three must change together. Each tab loads in its constructor, so both lists are
        // requested here, whichever tab is shown.
        auto* articles = new ReplyCommentsChildPage(0);
        auto* posts = new ReplyCommentsChildPage(1);
        m_tabs = {articles, posts};
        m_nav = MineTabNav::lineTabs({articles, posts}, {Utils::txt(QStringLiteral("wenzhan")),
                                                         Utils::txt(QStringLiteral("tiez"))});
        m_column = new RightModuleUI(Qt::white, false);
    }
    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(wi(13), 0, wi(13), 0);
    // The layouts take the kept widgets over from the former body.
    areaLayout->addWidget(m_nav);
    row->addWidget(area, 1);
    row->addWidget(m_column);
    return body;
}
