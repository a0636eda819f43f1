#pragma once

#include <QWidget>

class CardDelegate;
class EasyPullRefresh;
class PagedList;
class QStackedLayout;
class RefreshListView;

/// A whole list screen body over a `PagedList`: the loading placeholder until the first page,
/// the network-error placeholder with its retry, the no-data placeholder for an empty list, and
/// otherwise the rows in a `RefreshListView` with painted cards inside `EasyPullRefresh`.
class PagedListWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool refresh = true;
        bool loadMore = true;
    };

    /// `makeDelegate` builds the card delegate for the list view.
    PagedListWidget(PagedList* list,
                    const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                    Options options, QWidget* parent = nullptr);

    PagedList* list() const { return m_list; }
    RefreshListView* listView() const { return m_view; }
    EasyPullRefresh* container() const { return m_container; }
    /// The widget shown now: a placeholder or the container.
    QWidget* current() const;
    /// What `current` is.
    enum class Shown { Loading, Error, Empty, Rows };
    Shown shown() const;

private:
    void showState();

    PagedList* m_list;
    RefreshListView* m_view;
    EasyPullRefresh* m_container;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_error;
    QWidget* m_empty;
};
