#pragma once

#include "mine/mine_reply_comments_child_page.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "shell/gen_custom_nav.h"

#include <QPointer>

/// The replies to the reader's comments, on articles and on posts, in two tabs beside the
/// right-hand column.
class MineRepliedCommentsPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineRepliedCommentsPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class MineRepliedCommentsPageState : public BaseWidgetState {
    Q_OBJECT
public:
    GenCustomNav* nav() const { return m_nav; }
    /// The tab of `index` (0 articles, 1 posts); null outside.
    ReplyCommentsChildPage* tab(int index) const;

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    QPointer<GenCustomNav> m_nav;
    QPointer<QWidget> m_column;
    QList<QPointer<ReplyCommentsChildPage>> m_tabs;
};
