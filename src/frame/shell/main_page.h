#pragma once

#include "util/rebuild_queue.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

/// One tab of the shell: its title and the asset names of its two icons.
struct TabItem {
    QString title;
    QString icon;
    QString iconSel;
};

/// The desktop shell's left column: the tabs, one under the other, each its icon beside its title.
/// Choosing a tab replaces the whole secondary pane of the split view by that tab's view, built
/// anew. The column follows the window's size.
class MainPage : public QWidget {
    Q_OBJECT
public:
    /// Builds the view of a tab, to become the only page of the secondary pane.
    using TabView = std::function<QWidget*(int index)>;

    MainPage(QList<TabItem> tabs, TabView tabView, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    /// Selects a tab as a tap on it does, also when it is selected already.
    void select(int index);

    /// The wait before the first tab shows, after the column is first shown.
    static constexpr int kFirstTabDelayMs = 500;

signals:
    /// The secondary pane holds a new tab view.
    void tabShown(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void showTab(int index);
    void showFirstTab();

    QList<TabItem> m_tabs;
    TabView m_tabView;
    int m_selected = 0;
    bool m_shown = false;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_items;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
