#pragma once

#include "util/rebuild_queue.h"

#include "model/config_model.h"
#include "model/response_model.h"
#include "model/user_model.h"
#include "page/split_view.h"
#include "shell/main_page.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class KvBox;

/// The tab shell the start page shows once a line is chosen. It makes the first requests (the
/// configuration, whose lines and links it keeps for the next start, the next splash advert and
/// the user), redeems an invitation code found on the clipboard, and then shows the five tabs:
/// on the desktop the left column beside the secondary pane, which holds the chosen tab page and
/// the right-hand column.
class IndexPage : public QWidget {
    Q_OBJECT
public:
    explicit IndexPage(QWidget* parent = nullptr);

    bool error() const { return m_error; }
    bool loading() const { return m_loading; }
    /// The tabs in their order, titles looked up when the shell was made.
    const QList<TabItem>& tabs() const { return m_tabs; }
    /// The desktop split view once the shell shows it.
    SplitView* splitView() const { return m_split; }

    /// The five tabs: home, community, welfare, archive, mine.
    static QList<TabItem> tabItems();
    static constexpr int kTabCount = 5;
    static constexpr int kMineTab = 4;
    static constexpr int kCommunityTab = 1;

    /// Builds the page of a tab; the program gives one for each tab it has, so that the frame
    /// never depends on a screen.
    using TabPageFactory = std::function<QWidget*()>;
    static void registerTabPage(int index, TabPageFactory factory);
    /// The page of a tab, built anew; a placeholder naming the tab when none was registered.
    static QWidget* buildTabPage(int index);
    /// A tab page beside the right-hand column, as the secondary pane shows it.
    static QWidget* tabView(int index);

    /// Beyond this many bytes in its file the image cache is emptied at start.
    static constexpr qint64 kImageCacheLimit = 500'000'000;
    /// Empties `box` off the interface thread when its file is larger than the limit; pictures
    /// asked for meanwhile are fetched anew. `done` (true when it emptied the box) runs on the
    /// interface thread unless `context` has gone. A box that is not open is left alone.
    static void checkImageCache(KvBox* box, QObject* context = nullptr,
                                std::function<void(bool cleared)> done = {});
    /// Writes what the next start needs of the configuration into the settings box: its lines,
    /// the backup-list address and the official site, each nothing when the configuration holds
    /// no settings part.
    static void storeStartKeys(KvBox* box, const ConfigModel& config);
    /// The invitation code in a clipboard text "vexa_aff:<code>", empty when there is none.
    static QString invitationCode(const QString& clipboard);

signals:
    /// After every build.
    void built();

private:
    void loadConfig();
    void prefetchSplash(const ConfigModel& config);
    void userArrived(const std::optional<ResponseModel<UserModel>>& reply,
                     const ConfigModel& config);
    void redeemClipboard();
    void runStartupPopups(const ConfigModel& config);
    void setState();
    void build();
    QWidget* desktopLayout();

    QList<TabItem> m_tabs;
    bool m_error = false;
    bool m_loading = true;

    enum class Shown { Nothing, Error, Loading, Tabs };
    Shown m_shown = Shown::Nothing;
    QPointer<QWidget> m_body;
    QPointer<SplitView> m_split;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
