#pragma once

#include "mine/mine_collect_child_page.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "shell/gen_custom_nav.h"

#include <QPointer>

/// The reader's favourites in two tabs, articles and posts, beside the right-hand column.
class MineCollectPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineCollectPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class MineCollectPageState : public BaseWidgetState {
    Q_OBJECT
public:
    GenCustomNav* nav() const { return m_nav; }
    /// The tab of `index` (0 articles, 1 posts); null outside.
    CollectChildPage* tab(int index) const;

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    QPointer<GenCustomNav> m_nav;
    QPointer<QWidget> m_column;
    QList<QPointer<CollectChildPage>> m_tabs;
};
