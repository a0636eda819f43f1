#pragma once

#include "mine/mine_contribution_child_page.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "shell/gen_custom_nav.h"

#include <QPointer>

/// The articles the reader has submitted, in four tabs by review status (published, awaiting
/// release, awaiting review, rejected), under a header of its own, beside the right-hand column.
class MineContributionPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineContributionPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class MineContributionPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The review statuses sent, in the order of the tabs: 2, 3, 0, 1.
    static QList<qint64> tabStatuses();

    GenCustomNav* nav() const { return m_nav; }
    ContributionChildPage* tab(int index) const;

protected:
    QWidget* appbar() override;
    QWidget* pageBody() override;

private:
    QPointer<GenCustomNav> m_nav;
    QPointer<QWidget> m_column;
    QList<QPointer<ContributionChildPage>> m_tabs;
};
