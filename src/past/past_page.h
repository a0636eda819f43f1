#pragma once

#include "past/past_list_page.h"
#include "past/past_rank_page.h"
#include "shell/gen_custom_nav.h"

#include <QPointer>
#include <QWidget>

/// The archive tab: the rankings and the history under a centred tab bar, and a search icon
/// over the bar that opens the search page.
class PastPage : public QWidget {
    Q_OBJECT
public:
    explicit PastPage(bool isCurrent, QWidget* parent = nullptr);

    bool isCurrent() const { return m_isCurrent; }
    GenCustomNav* nav() const { return m_nav; }
    PastRankPage* rankPage() const { return m_rank; }
    PastListPage* listPage() const { return m_history; }
    QWidget* searchIcon() const { return m_search; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSearch();

    bool m_isCurrent = false;
    QPointer<GenCustomNav> m_nav;
    QPointer<PastRankPage> m_rank;
    QPointer<PastListPage> m_history;
    QPointer<QWidget> m_search;
};
