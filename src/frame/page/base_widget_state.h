#pragma once

#include "util/rebuild_queue.h"

#include <QColor>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

class BaseWidget;
class PageHeader;
class QVBoxLayout;

/// What `setAppTitle` sets.
struct AppTitleArgs {
    QString title;
    QRgb lineColor = 0xFFF5F5F5;
    /// The view at the right end of the bar; the page gives up its ownership.
    QWidget* rightW = nullptr;
};

/// The life and the drawing of a template page. Hooks run in this order: `onCreate` once, then on
/// every build `backGroundView`, `appbar` and `pageBody`, and `onDestroy` once when the page
/// closes. A build hook returns the view of its layer; returning the same view again keeps it,
/// returning another replaces (and deletes) the one before, and null leaves the layer empty.
class BaseWidgetState : public QWidget {
    Q_OBJECT
public:
    BaseWidgetState();
    ~BaseWidgetState() override;

    /// The page this state draws.
    BaseWidget* widget() const { return m_widget; }
    template <class Page> Page* page() const { return static_cast<Page*>(m_widget); }

    /// Sets the bar's title, bottom line and right view, makes the bar transparent and rebuilds.
    void setAppTitle(const AppTitleArgs& args = {});
    /// Leaves the page: closes it in the secondary pane (never the pane's bottom page).
    void finish();
    /// Runs `change`, then rebuilds the page once the current event has been handled.
    void setState(const std::function<void()>& change = {});

    /// Called when the page subscribes to its route: shows the bar when the page lies above
    /// another page of its pane.
    virtual void didPush();
    /// Shows the bar once the page lies above another page of its pane (a page was put under it).
    void updateNav();
    virtual void didPushNext() {}
    virtual void didPopNext() {}

    QString title() const { return m_title; }
    QColor barColor() const { return m_barColor; }
    QColor lineColor() const { return m_lineColor; }
    bool showNav() const { return m_showNav; }
    QWidget* rightW() const { return m_rightW; }
    /// Builds done so far.
    int buildCount() const { return m_builds; }

protected:
    virtual void onCreate() {}
    virtual QWidget* backGroundView();
    virtual QWidget* appbar();
    virtual QWidget* pageBody() = 0;
    virtual void onDestroy() {}

    /// The template's bar, for pages that lay views over it.
    PageHeader* templateBar();

private:
    friend class BaseWidget;
    void initState();
    void didChangeDependencies();
    void build();
    void dispose();
    void place(QVBoxLayout* layer, QPointer<QWidget>& slot, QWidget* next, int stretch);

    BaseWidget* m_widget = nullptr;
    QString m_title;
    QColor m_barColor;
    QColor m_lineColor = Qt::transparent;
    bool m_showNav = false;
    QPointer<QWidget> m_rightW;

    QVBoxLayout* m_backLayer = nullptr;
    QVBoxLayout* m_frontLayer = nullptr;
    QPointer<QWidget> m_back;
    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_body;
    QPointer<PageHeader> m_templateBar;
    RebuildQueue m_rebuild{this, [this] {
                               if (!m_disposed)
                                   build();
                           }};
    bool m_disposed = false;
    int m_builds = 0;
};
