#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;

/// The two-pane view of the desktop shell: the main page (the left column) beside a secondary
/// pane of pages, bottom to top, of which the top one shows. The bottom page of the pane (the
/// tab page) is never closed by a back action; only `setSecondary` replaces it.
class SplitView : public QWidget {
    Q_OBJECT
public:
    explicit SplitView(QWidget* parent = nullptr);

    /// The split view that `context` lies in; when it lies in none (an overlay, for one), the
    /// split view of its window. Null when there is none.
    static SplitView* of(const QWidget* context);

    /// Sets the left column; the view owns it.
    void setMainPage(QWidget* page);
    QWidget* mainPage() const { return m_main; }
    /// The width of the left column, in device-independent pixels.
    void setChildWidth(double width);
    /// Below this width the pane covers the left column; 0 keeps the two panes side by side.
    void setBreakpoint(double width);

    /// Adds `page` on top of the pane and shows it; the view owns it.
    void push(QWidget* page);
    /// Closes the top page unless it is the bottom page of the pane.
    void pop();
    /// Closes `page` when it is a page of the pane above the bottom one; true when it did.
    bool close(QWidget* page);
    /// Closes every page of the pane and makes `page` its only page.
    void setSecondary(QWidget* page);
    /// Puts `page` under every page of the pane; the pages there stay, and can now be closed.
    void setBottom(QWidget* page);
    /// The back action of the mouse's back button and Alt+Left: closes the top page as its back
    /// arrow does, unless a dialog, busy overlay or pop-up stands over the window.
    void back();

    /// Pages of the secondary pane, bottom first.
    int pageCount() const;
    QWidget* page(int index) const;
    QWidget* topPage() const;
    /// The page of the pane that holds `context`; null when it lies outside the pane.
    QWidget* pageOf(const QWidget* context) const;
    /// True when `page` lies above another page of the pane.
    bool canPop(const QWidget* page) const;

signals:
    void pagesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remove(QWidget* page);
    void showTop();
    void applyLayout();

    QWidget* m_main = nullptr;
    QStackedWidget* m_pane = nullptr;
    double m_childWidth = 0;
    double m_breakpoint = 0;
};
