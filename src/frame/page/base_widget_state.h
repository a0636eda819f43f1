#pragma once

#include "overlays/status_stack.h"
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
/// every build `backGroundView`, `appbar`, `pageBody` and `render`, and `onDestroy` once when the
/// page closes. A build hook returns the view of its layer; returning the same view again keeps
/// it, returning another replaces (and deletes) the one before, and null leaves the layer empty.
///
/// A page builds its body once and updates it from its data: `pageBody` returns `builtBody()`
/// when there is one and builds it otherwise; `render` sets what the data shows into it. A scale
/// change (the window's size) drops the built body, so that the next build makes it anew at the
/// new factor from the page's data (nothing is asked of the server again); the scroll positions
/// of the scroll areas made anew are carried over, and the keyboard focus goes to the field of
/// the same object name in the new body. A part that the page keeps across builds (a
/// list widget over the page's list, a field holding what the user typed) is placed again in
/// the new body and follows the scaler itself (`ScreenScaler::follow`).
///
/// The body stands in the page's status stack: `setStatus` shows the loading, network-error or
/// empty view in its place (the error view's tap runs the retry given to `statusStack()`), and
/// `Status::Content` shows the body again.
class BaseWidgetState : public QWidget {
    Q_OBJECT
public:
    using Status = StatusStack::Status;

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

    /// The status views that stand in for the body.
    StatusStack* statusStack() const { return m_status; }
    /// Shows the loading, network-error or empty view in place of the body, or the body.
    void setStatus(Status status) { m_status->setStatus(status); }
    Status status() const { return m_status->status(); }

protected:
    virtual void onCreate() {}
    virtual QWidget* backGroundView();
    virtual QWidget* appbar();
    virtual QWidget* pageBody() = 0;
    /// Updates the built body from the page's data; runs after `pageBody` on every build.
    virtual void render() {}
    virtual void onDestroy() {}

    /// The body that `pageBody` last returned; null before the first build and after a scale
    /// change, when the body is to be built anew.
    QWidget* builtBody() const { return m_body; }
    /// The view that `backGroundView` last returned; null as `builtBody` is.
    QWidget* builtBackground() const { return m_back; }

    /// The template's bar, for pages that lay views over it.
    PageHeader* templateBar();

private:
    friend class BaseWidget;
    void initState();
    void didChangeDependencies();
    void build();
    void dispose();
    void place(QVBoxLayout* layer, QPointer<QWidget>& slot, QWidget* next, int stretch);
    void placeBody(QWidget* body);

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
    StatusStack* m_status = nullptr;
    // The body is made anew at the next build: the scale changed since it was made.
    bool m_rescale = false;
    double m_bodyFactor = 1.0;
    RebuildQueue m_rebuild{this, [this] {
                               if (!m_disposed)
                                   build();
                           }};
    bool m_disposed = false;
    int m_builds = 0;
};
