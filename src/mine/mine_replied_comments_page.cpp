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

ReplyCommentsChildPage* MineRepliedCommentsPageState::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data() : nullptr;
}

void MineRepliedCommentsPageState::onCreate() {
    setAppTitle({Utils::txt(QStringLiteral("plhf"))});
}

QWidget* MineRepliedCommentsPageState::pageBody() {
    if (m_body)
        return m_body;
    m_body = new QWidget;
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* articles = new ReplyCommentsChildPage(0);
    auto* posts = new ReplyCommentsChildPage(1);
    m_tabs = {articles, posts};
    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(wi(13), 0, wi(13), 0);
    m_nav = MineTabNav::lineTabs({articles, posts}, {Utils::txt(QStringLiteral("wenzhan")),
                                                     Utils::txt(QStringLiteral("tiez"))});
    areaLayout->addWidget(m_nav);
    row->addWidget(area, 1);
    row->addWidget(new RightModuleUI(Qt::white, false));
    return m_body;
}
