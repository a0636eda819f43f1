#pragma once

#include "past/past_rank_child_page.h"
#include "shell/gen_custom_nav.h"

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QList>
#include <QPointer>

/// The rankings of the archive tab: one ranking list per entry of the configuration's
/// "rank_config", under a tab bar.
class PastRankPage : public BaseWidget {
    Q_OBJECT
public:
    explicit PastRankPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class PastRankPageState : public BaseWidgetState {
    Q_OBJECT
public:
    const Json& entries() const { return m_entries; }
    int initialIndex() const { return m_initialIndex; }
    GenCustomNav* nav() const { return m_nav; }
    PastRankChildPage* child(int index) const;

protected:
    void onCreate() override;
    QWidget* appbar() override;
    QWidget* pageBody() override;

private:
    Json m_entries = Json::array();
    int m_initialIndex = 0;
    QPointer<GenCustomNav> m_nav;
    QList<QPointer<PastRankChildPage>> m_children;
};
