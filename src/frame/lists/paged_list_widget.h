#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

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
        /// What a pull does, where a refresh reloads more than the list (the list's own refresh
        /// when unset); it is the screen's to refresh the list from it.
        std::function<void(std::function<void(bool ok)> done)> onRefresh;
        bool loadMore = true;
        /// An empty list shows the no-data placeholder inside the list (under the header), where
        /// a pull refreshes it; otherwise the placeholder stands alone.
        bool emptyRefreshable = false;
        /// An empty list shows the no-data placeholder under the header, where a pull does
        /// nothing unless `emptyRefreshable`. Without either the placeholder stands alone.
        bool emptyUnderHeader = false;
        /// False: an empty list shows no placeholder at all, only its header.
        bool emptyPlaceholder = true;
        /// A failed first page shows the network-error placeholder inside the list, under the
        /// header, so that what the header shows stays in view; otherwise it stands alone.
        bool errorInList = false;
        /// The colour behind the list, when the screen knows it: the rows then scroll by
        /// moving what is drawn (`RefreshListView::setBackground`).
        QColor background;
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
    /// The tap of the network-error placeholder: asks the failed page again, the footer ready
    /// to page on from it. A screen whose own error view stands for the list retries through it.
    void retry();
    /// What `current` is.
    enum class Shown { Loading, Error, Empty, Rows };
    Shown shown() const;

signals:
    /// A click in the list that no row and no part of the header took (the header's blank
    /// areas, the space under the rows): a tap on the content, as a screen's input bar takes it.
    void blankTapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void placeEmpty();
    bool emptyShown() const;
    bool errorShown() const;
    bool emptyInList() const { return m_options.emptyRefreshable || m_options.emptyUnderHeader; }

    PagedList* m_list;
    QPointer<QWidget> m_header;
    RefreshListView* m_view;
    EasyPullRefresh* m_container;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_error;
    QWidget* m_empty;
    Options m_options;
    bool m_blankPressed = false;
    QPoint m_pressedAt;
};
