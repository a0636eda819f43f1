#pragma once

#include "util/rebuild_queue.h"

#include "model/json.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class IndexPage;
class PillButton;

/// The first screen of every run: it chooses a line, waits or shows the network error until one
/// is chosen, then shows the splash advert stored by the previous run with its skip pill, and
/// finally the tab shell, which it holds for the rest of the run.
class StartupPage : public QWidget {
    Q_OBJECT
public:
    /// What the page shows.
    enum class View { Waiting, NetError, Splash, Shell };

    explicit StartupPage(QWidget* parent = nullptr);
    ~StartupPage() override;

    View view() const { return m_view; }
    /// The number of the skip pill; the skip text shows below 1.
    int countdown() const { return m_countdown; }
    /// The splash advert still to show ("image", "url"); none once it has been skipped.
    const std::optional<Json>& splash() const { return m_splash; }
    /// The tab shell once it is shown.
    IndexPage* shell() const;

    /// The step of the countdown; one second unless a test shortens it.
    static void setTickInterval(int ms);
    static int tickInterval();
    /// The longest the line check waits for the page's first frame (a window started minimised
    /// paints none); half a second unless a test changes it.
    static void setFirstFrameWait(int ms);

signals:
    /// After every build, with what the page shows now.
    void built(StartupPage::View view);

private:
    void checkLine();
    void lineFailed();
    void lineChosen();
    void startCountdown();
    void tick();
    void skip();
    void setState();
    void build();

    QWidget* waitingView();
    QWidget* netErrorView();
    QWidget* splashView();
    QWidget* shellView();
    void replaceBody(QWidget* next, View view);

    std::optional<Json> m_splash;
    QString m_officeSite;
    int m_countdown = 6;
    int m_started = 0;
    bool m_checking = true;
    // A line check is in flight: a retry tapped meanwhile starts no second one.
    bool m_lineCheckRunning = false;

    QTimer m_timer;
    View m_view = View::Waiting;
    QPointer<QWidget> m_body;
    QPointer<PillButton> m_pill;
    QPointer<IndexPage> m_shell;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
