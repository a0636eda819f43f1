#pragma once

#include "mine/mine_community_child_page.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "shell/gen_custom_nav.h"

#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;

/// The creator's own community: the income and the club's income with their links, the club's
/// prices with the link to change them, and the creator's posts in four tabs by review state,
/// each titled with its count, under a free / paid filter.
class MineCommunityPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineCommunityPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class MineCommunityPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The review states sent, in the order of the tabs.
    static QStringList tabTypes();
    /// The title keys of the tabs, in the same order.
    static QStringList tabKeys();

    bool isLoading() const { return m_loading; }
    int filterIndex() const { return m_filterIndex; }
    GenCustomNav* nav() const { return m_nav; }
    CommunityChildPage* tab(int index) const;
    QStringList tabTitles() const { return m_titles; }
    /// The dashboard's texts: the two incomes and the three prices.
    QStringList dashboardTexts() const;
    QComboBox* filterBox() const { return m_filter; }

    /// The filter's choice (0 free, 1 paid; also the current one): stored, then every live tab
    /// loads page 1 again.
    void chooseFilter(qint64 value);
    /// The price button.
    void tapPrices();
    /// The counts of a first page, from any tab.
    void takeCounts(const QStringList& counts);

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    void getData();
    QWidget* dashboard();
    GenCustomNav* tabs();

    bool m_loading = true;
    int m_filterIndex = 0;
    QStringList m_titles;
    QList<QLabel*> m_values;
    QPointer<QWidget> m_column;
    QPointer<GenCustomNav> m_nav;
    QList<QPointer<CommunityChildPage>> m_tabs;
    QComboBox* m_filter = nullptr;
};
