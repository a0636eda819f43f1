#pragma once

#include <QWidget>

class CardDelegate;
class EasyPullRefresh;
class PagedList;
class QStackedLayout;
class RefreshListView;

/// A whole list screen body over a `PagedList`: the loading placeholder until the first page,
/// the network-error placeholder with its retry, the no-data placeholder for an empty list, and
/// otherwise the rows in a `RefreshListView` with painted cards inside `EasyPullRefresh`, under an
/// optional header that scrolls with them. A failed later page keeps the rows and ends the
/// footer in its failure state, whose tap asks the page again; a list whose failures show the
/// error placeholder (`PagedList::failureShowsError`) shows it instead.
class PagedListWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool refresh = true;
        bool loadMore = true;
        /// An empty list shows the no-data placeholder inside the list (under the header), where
        /// a pull refreshes it.
        bool emptyRefreshable = false;
        /// An empty list shows the no-data placeholder under the header, where a pull does
        /// nothing unless `emptyRefreshable`. Without either the placeholder stands alone.
        bool emptyUnderHeader = false;
    };

    /// `makeDelegate` builds the card delegate for the list view.
    PagedListWidget(PagedList* list,
                    const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                    Options options, QWidget* parent = nullptr);

    PagedList* list() const { return m_list; }
    /// Sets the widget above the first row that scrolls with the rows (null: none).
    void setHeader(QWidget* header);
    QWidget* header() const;
    RefreshListView* listView() const { return m_view; }
    EasyPullRefresh* container() const { return m_container; }
    /// The widget shown now: a placeholder or the container.
    QWidget* current() const;
    /// What `current` is.
    enum class Shown { Loading, Error, Empty, Rows };
    Shown shown() const;

private:
    void showState();
    void placeEmpty();
    void putEmptyInList();

    PagedList* m_list;
    RefreshListView* m_view;
    EasyPullRefresh* m_container;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_error;
    QWidget* m_empty;
    bool m_emptyInList = false;
    bool m_emptyRefreshable = false;
};
