/*
 * Takes the shell from its first requests to its tabs. The configuration reply is stored and
 * starts the user request and the splash fetch; the user reply then ends the loading state and, if
 * good, redeems the clipboard code and starts the popups. `m_error` and `m_loading` alone decide
 * what `build` shows, and it swaps the body only when that choice differs from `m_shown`, so the
 * tabs outlive further builds. Tab pages come from factories kept by index, which must be
 * registered before a page is built or a placeholder takes its place.
 */
#include "shell/index_page.h"

#include "api/home_api.h"
#include "api/user_api.h"
#include "global/app_global.h"
#include "images/image_box.h"
#include "images/image_request_async.h"
#include "net/line_selection.h"
#include "overlays/load_status.h"
#include "overlays/toasts.h"
#include "page/split_view.h"
#include "shell/popup_chain.h"
#include "shell/right_module_ui.h"
#include "store/box_keys.h"
#include "store/kv_box.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

// Created at the first call, so a registration made during static initialisation of another file
// already finds the table.
QHash<int, IndexPage::TabPageFactory>& tabFactories() {
    static QHash<int, IndexPage::TabPageFactory> factories;
    return factories;
}

// The tab page with its side margins beside the right-hand column. The margins are design
// units: they follow the window while the page itself stays as it is.
class TabViewBox : public QWidget {
public:
    explicit TabViewBox(int index) : m_index(index) {
        setObjectName(QStringLiteral("tabView%1").arg(index));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* pageBox = new QWidget;
        pageBox->setObjectName(QStringLiteral("tabPageBox"));
        m_pageLayout = new QVBoxLayout(pageBox);
        m_pageLayout->setSpacing(0);
        // Needs the layout created just above; the scale connection below runs it again later.
        applyMargins();
        m_pageLayout->addWidget(IndexPage::buildTabPage(index));
        row->addWidget(pageBox, 1);
        row->addWidget(new RightModuleUI(QColor::fromRgba(StyleTheme::whiteColor),
                                         index == IndexPage::kCommunityTab));
        connect(&ScreenScaler::instance(), &ScreenScaler::changed, this,
                [this] { applyMargins(); });
    }

private:
    void applyMargins() {
        // The mine tab uses the full width, the others keep 13 units free on each side.
        const int side = m_index == IndexPage::kMineTab ? 0 : px(w(13));
        m_pageLayout->setContentsMargins(side, 0, side, 0);
    }

    int m_index;
    QVBoxLayout* m_pageLayout = nullptr;
};

// The left column is 90 units wide, and the pane covers it only below the window's width less
// that column, that is never while the shell fills the window.
void fitSplitView(SplitView* split) {
    split->setChildWidth(w(90));
    // Both values are computed for the present scale, so this has to run again after each change.
    // With a window width of 1200 and a column of 90 the breakpoint is 1110.
    split->setBreakpoint(DesktopExtension::ScreenWidth() - w(90));
}

} // namespace

IndexPage::IndexPage(QWidget* parent) : QWidget(parent), m_tabs(tabItems()) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(StyleTheme::whiteColor));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The placeholders are drawn in design units: a new window size draws them again. The tab
    // layout follows the window in place, keeping its pages.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        if (m_shown == Shown::Error || m_shown == Shown::Loading) {
            // `build` never chooses `Nothing`, so this value makes it see a difference and draw
            // the same placeholder anew.
            m_shown = Shown::Nothing;
            setState();
        }
    });

    loadConfig();
    // Alongside the configuration request.
    checkImageCache(AppGlobal::imageCacheBox);
    // Called directly and not queued, so the page has a body when the constructor returns.
    // `m_loading` starts out true, which makes that body the loading view as long as no reply has
    // come.
    build();
}

// The order is fixed by the index constants and by the keys of the registered factories; moving an
// entry means changing those too.
QList<TabItem> IndexPage::tabItems() {
    return {
        {Utils::txt(QStringLiteral("souye")), QStringLiteral("ov_tab_home"),
         QStringLiteral("ov_tab_home_h")},
        {Utils::txt(QStringLiteral("shequ")), QStringLiteral("ov_tab_community"),
         QStringLiteral("ov_tab_community_h")},
        {Utils::txt(QStringLiteral("fuli")), QStringLiteral("ov_tab_welfare"),
         QStringLiteral("ov_tab_welfare_h")},
        {Utils::txt(QStringLiteral("bangd")), QStringLiteral("ov_tab_past"),
         QStringLiteral("ov_tab_past_h")},
        {Utils::txt(QStringLiteral("apwd")), QStringLiteral("ov_tab_mine"),
         QStringLiteral("ov_tab_mine_h")},
    };
}

void IndexPage::registerTabPage(int index, TabPageFactory factory) {
    if (index < 0 || index >= kTabCount)
        return;
    // A second factory for a tab replaces the first, and an empty one brings the placeholder back.
    // Pages already built stay as they are.
    if (factory)
        tabFactories().insert(index, std::move(factory));
    else
        tabFactories().remove(index);
}

QWidget* IndexPage::buildTabPage(int index) {
    if (const auto it = tabFactories().constFind(index); it != tabFactories().constEnd()) {
        // A factory may return null; the placeholder then steps in as if none were registered.
        if (QWidget* page = (*it)())
            return page;
    }
    const QList<TabItem> tabs = tabItems();
    // An index outside the list gives an empty label.
    auto* label = new QLabel(index >= 0 && index < tabs.size() ? tabs.at(index).title : QString());
    label->setObjectName(QStringLiteral("tabPlaceholder"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    StyleTheme::font_gray_153_14->applyTo(label);
    return label;
}

QWidget* IndexPage::tabView(int index) {
    return new TabViewBox(index);
}

void IndexPage::checkImageCache(KvBox* box, QObject* context, std::function<void(bool)> done) {
    if (!box) {
        // Without a box `done` runs inside this call, so a caller must be ready for the answer
        // before the function returns.
        if (done)
            done(false);
        return;
    }
    ImageBox::instance().clearIfLarger(*box, kImageCacheLimit, context, std::move(done));
}

void IndexPage::storeStartKeys(KvBox* box, const ConfigModel& config) {
    if (!box)
        return;
    // The keys are cleared and not left alone, so that the next start does not use values from an
    // earlier configuration.
    if (!config.config) {
        BoxKeys::linesUrl.clear(*box);
        BoxKeys::githubUrl.clear(*box);
        BoxKeys::officeWeb.clear(*box);
        return;
    }
    BoxKeys::linesUrl.write(
        *box, LineSelection::usableLines(config.config->lines_url, "the configuration"));
    BoxKeys::githubUrl.write(*box, config.config->github_url);
    BoxKeys::officeWeb.write(*box, config.config->office_site);
}

QString IndexPage::invitationCode(const QString& clipboard) {
    // The prefix must match exactly, including case. "vexa_aff:AB12" gives "AB12",
    // "vexa_aff:AB:12" gives only "AB", and "vexa_aff:" gives an empty code, which counts as none.
    const QStringList pieces = clipboard.split(u':');
    if (pieces.size() >= 2 && pieces.at(0) == QLatin1String("vexa_aff"))
        return pieces.at(1);
    return {};
}

// Also run by the retry of the error view. A good configuration leaves both flags alone: only the
// user reply ends the loading, so the tabs wait for both answers.
void IndexPage::loadConfig() {
    reqConfig(this, [this](std::optional<ResponseModel<ConfigModel>> reply) {
        if (!reply || reply->status != 1) {
            m_error = true;
            setState();
            return;
        }
        const ConfigModel config = reply->data;
        storeStartKeys(AppGlobal::settingsBox, config);
        // The configuration is captured by value, because this reply is gone by the time the user
        // reply arrives.
        reqUserInfo(this, [this, config](std::optional<ResponseModel<UserModel>> user) {
            userArrived(user, config);
        });
        prefetchSplash(config);
    });
}

void IndexPage::prefetchSplash(const ConfigModel& config) {
    const QString image = config.ads ? config.ads->img_url : QString();
    if (image.isEmpty()) {
        // Without a picture the stored advert is removed, so the next start finds none.
        if (AppGlobal::settingsBox)
            BoxKeys::adsmap.clear(*AppGlobal::settingsBox);
        return;
    }
    const QString link = config.ads->url;
    // Stored only once the picture is in the cache, so the next start can show it at once; a
    // failed fetch keeps the advert stored before.
    ImageRequestAsync::getImageRequest(image, this,
                                       [image, link](const ImageRequestAsync::Result& r) {
                                           // The settings box is checked when the fetch ends, not
                                           // when it begins, as it is needed only then.
                                           if (!r.ok() || !AppGlobal::settingsBox)
                                               return;
                                           Json advert = Json::object();
                                           advert["image"] = image.toStdString();
                                           advert["url"] = link.toStdString();
                                           BoxKeys::adsmap.write(*AppGlobal::settingsBox, advert);
                                       });
}

void IndexPage::userArrived(const std::optional<ResponseModel<UserModel>>& reply,
                            const ConfigModel& config) {
    // Both flags are reset first, so a good reply after an earlier failure leads to the tabs.
    m_loading = false;
    m_error = false;
    if (!reply || reply->status != 1) {
        m_error = true;
        Utils::showText(Utils::txt(QStringLiteral("hqsbcs")));
    } else {
        redeemClipboard();
        // The popups start before the tabs are built, since `setState` below only queues the
        // rebuild.
        runStartupPopups(config);
    }
    setState();
}

void IndexPage::redeemClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString code = clipboard ? invitationCode(clipboard->text()) : QString();
    // Covers a missing clipboard, unrelated text and a prefix with nothing after it.
    if (code.isEmpty())
        return;
    // Nothing of the answer is used; the clipboard stays as it is.
    reqInvitation(code, this, [](std::optional<ResponseModel<Json>>) {});
}

void IndexPage::runStartupPopups(const ConfigModel& config) {
    PopupChain::run(this, config);
}

void IndexPage::setState() {
    m_rebuild.request();
}

void IndexPage::build() {
    // A rebuild still waiting is dropped, as this one already shows the present state.
    m_rebuild.cancel();
    Shown next = Shown::Tabs;
    // The error is tested first because a failed configuration request leaves `m_loading` true.
    if (m_error)
        next = Shown::Error;
    else if (m_loading)
        next = Shown::Loading;

    // An unchanged choice keeps the existing body, and with it the tab pages and their state. The
    // second test covers the first build and a body deleted elsewhere.
    if (next != m_shown || !m_body) {
        QWidget* view = nullptr;
        switch (next) {
        case Shown::Error:
            view = LoadStatus::netErrorWork([this] { loadConfig(); });
            view->setObjectName(QStringLiteral("shellNetError"));
            break;
        case Shown::Loading:
            view = LoadStatus::showLoading(true, Utils::txt(QStringLiteral("sjcshz")));
            view->setObjectName(QStringLiteral("shellLoading"));
            break;
        case Shown::Tabs:
        // Never chosen above; listed so that the switch covers the whole enum.
        case Shown::Nothing:
            view = desktopLayout();
            break;
        }
        if (m_body) {
            // The old view leaves the layout and the screen at once, but is deleted later, in case
            // one of its own handlers is still running.
            layout()->removeWidget(m_body);
            m_body->hide();
            m_body->deleteLater();
        }
        m_shown = next;
        m_body = view;
        layout()->addWidget(view);
        view->show();
    }
    // Sent even when the body was kept, so a receiver cannot take it as a sign of a new view.
    emit built();
}

QWidget* IndexPage::desktopLayout() {
    auto* split = new SplitView;
    split->setObjectName(QStringLiteral("shellSplit"));
    fitSplitView(split);
    // With the split view as context, the connection ends when that view is deleted.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, split,
            [split] { fitSplitView(split); });
    // `MainPage` is given a function that makes tab views and not finished ones; each call builds
    // a new view.
    split->setMainPage(new MainPage(m_tabs, [](int index) { return tabView(index); }));
    m_split = split;
    return split;
}
