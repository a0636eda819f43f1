#pragma once

#include "lists/pull_indicator.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class RefreshListView;

/// The mechanics shared by the refreshable list containers: a scroll view with a header strip
/// that a pull opens above it and a load-more footer under its last row (or over the bottom of
/// the viewport for other scroll views). The list is pulled down at its top by dragging it
/// with the mouse or by turning the wheel up past its top; letting go past the trigger runs the
/// refresh. A load starts by itself when the end of a list that has rows comes near the
/// viewport's edge.
class PullRefreshBase : public QWidget {
    Q_OBJECT
public:
    /// Runs a refresh and calls `done` once it has finished, with false when it failed (the
    /// rows shown stay; the header says so).
    using RefreshAction = std::function<void(std::function<void(bool ok)> done)>;
    /// How a load ended.
    enum class LoadResult {
        /// A page came and more may follow (also: the load was dropped for a newer request).
        More,
        /// The list has reached its end.
        End,
        /// The page did not come: the footer says so, and a tap on it or a gesture of the wheel
        /// past the end asks for it again, once.
        Failed,
    };
    /// Runs a load and calls `done` with how it ended.
    using LoadAction = std::function<void(std::function<void(LoadResult result)> done)>;

    QAbstractScrollArea* content() const { return m_content; }
    bool hasHeader() const { return bool(m_onRefresh); }
    bool hasFooter() const { return bool(m_onLoad); }
    PullState headerState() const;
    PullState footerState() const;
    PullIndicator* header() const { return m_header; }
    PullIndicator* footer() const { return m_footer; }
    /// How far the list is pulled down, in pixels.
    int pullOffset() const { return m_offset; }
    /// True when the footer is drawn under the last row (the content keeps a strip for it).
    bool footerFollowsRows() const { return m_rows != nullptr; }

    /// Runs the refresh as a completed pull does.
    void callRefresh();
    /// Whether a pull refreshes (while a list shows nothing to refresh, it may not).
    void setRefreshEnabled(bool on) { m_refreshEnabled = on; }
    bool refreshEnabled() const { return m_refreshEnabled; }
    /// Leaves the footer's end-of-list or failure state, so that loading can start again.
    void resetFooter();
    /// Asks for the page whose load failed again, as a tap on the failed footer does; nothing
    /// while the footer is not in its failure state.
    void retryLoad();
    /// The tap on a retry ends its gesture (`TapRule::endGesture`): the second click of a double
    /// click on it is part of that tap, whatever the page it asked for brings under it.
    static void holdClicksAfterTap();

signals:
    void headerStateChanged(PullState state);
    void footerStateChanged(PullState state);

protected:
    /// Sizes and timings of a platform's container.
    struct Settings {
        int headerExtent = 70;
        int footerExtent = 70;
        int triggerOffset = 70;
        int loadDistance = 70;
        int headerHoldMs = 1000;
        int footerHoldMs = 0;
    };

    PullRefreshBase(QAbstractScrollArea* content, RefreshAction onRefresh, LoadAction onLoad,
                    Settings settings, QWidget* parent);
    /// Takes the strips of the platform (either may be null when its action is missing).
    void setIndicators(PullIndicator* header, PullIndicator* footer);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setOffset(int offset);
    void animateOffset(int to);
    void layoutChildren();
    void placeFooter();
    void setHeader(PullState state);
    void setFooter(PullState state);
    void updatePull();
    void release();
    void startRefresh();
    void refreshFinished(bool ok);
    void maybeLoad();
    void startLoad();
    void loadFinished(LoadResult result);
    bool atTop() const;
    bool atBottom() const;
    bool nearEnd() const;
    bool wheel(QEvent* event);

    QAbstractScrollArea* m_content;
    RefreshListView* m_rows;
    RefreshAction m_onRefresh;
    LoadAction m_onLoad;
    Settings m_settings;
    PullIndicator* m_header = nullptr;
    PullIndicator* m_footer = nullptr;
    int m_offset = 0;
    QVariantAnimation m_settle;
    QTimer m_wheelRelease;
    QTimer m_closeHeader;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_dragFrom = 0;
    int m_dragStartOffset = 0;
    quint64 m_refreshRun = 0;
    bool m_refreshEnabled = true;
    // The wheel's last turn, and whether its gesture has asked a failed page again.
    QElapsedTimer m_wheelGesture;
    bool m_wheelRetried = false;
};
