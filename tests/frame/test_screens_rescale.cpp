// Every open screen follows the window's scale. The program's shell runs against the stand-in in
// a window of the design size, 1138 × 761; with a screen of each area open the window grows to
// 1600 × 1000, and a bar, a box and a font of that screen must have grown by the factor (the
// width ratio), with nothing asked of the server again. Back at the design size they are as
// they were.
#include "community/community_page.h"
#include "home/home_page.h"
#include "lists/refresh_list_view.h"
#include "net_test_support.h"
#include "page/base_widget.h"
#include "page/page_header.h"
#include "page/split_view.h"
#include "program_wiring.h"
#include "routing/go_split_routers.h"
#include "screen_shots.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

constexpr QSize kDesign(1138, 761);
constexpr QSize kLarge(1600, 1000);
constexpr long long kArticle = 19001;

// The three parts measured on a screen; found anew after each change of scale, since a screen
// may make them anew.
struct Parts {
    QWidget* bar = nullptr;
    QWidget* box = nullptr;
    QWidget* font = nullptr;
};

struct Sizes {
    int bar = 0;
    int box = 0;
    int font = 0;
};

QWidget* visibleNamed(QWidget* root, const QString& name) {
    if (!root)
        return nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// The first visible label under `root` that shows text.
QLabel* firstLabel(QWidget* root) {
    if (!root)
        return nullptr;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            return label;
    return nullptr;
}

int pixelSize(QWidget* widget) {
    return widget->font().pixelSize();
}

} // namespace

class TestScreensRescale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void screenFollowsTheScale_data();
    void screenFollowsTheScale();

private:
    void resizeTo(QSize size);
    QWidget* topPage() const;
    // The tab page of that class on screen.
    template <class Tab> Tab* tab();
    int apiRequests() const;

    ScreenShots::Stage m_stage;
    QWidget* m_window = nullptr;
    IndexPage* m_shell = nullptr;
};

void TestScreensRescale::initTestCase() {
    QVERIFY(Utils::loadJSON());
    QVERIFY(m_stage.start());
    // A creator with a balance: the withdrawal page shows its form.
    m_stage.logIn("chen_mo");
    wireProgram();
    const ScreenShots::ShellWindow shown = ScreenShots::showShell();
    m_window = shown.window;
    m_shell = shown.shell;
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(m_shell->splitView() && m_shell->findChild<MainPage*>(), 15000);
}

void TestScreensRescale::cleanupTestCase() {
    delete m_window;
    m_window = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_stage.server->stop();
}

void TestScreensRescale::cleanup() {
    resizeTo(kDesign);
    for (AlertOverlay* overlay : AlertOverlay::openOn(m_window))
        overlay->close();
}

// What the program's root page does when the window's size changes.
void TestScreensRescale::resizeTo(QSize size) {
    m_window->resize(size);
    ScreenScaler::instance().setScreenSize(QSizeF(size));
    QTRY_COMPARE(m_window->size(), size);
}

QWidget* TestScreensRescale::topPage() const {
    SplitView* split = m_shell->splitView();
    return split ? split->topPage() : nullptr;
}

template <class Tab> Tab* TestScreensRescale::tab() {
    for (Tab* page : m_shell->findChildren<Tab*>())
        if (page->isVisible())
            return page;
    return nullptr;
}

int TestScreensRescale::apiRequests() const {
    int count = 0;
    for (const Json& entry : m_stage.server->log().entries())
        if (entry.value("line", -1) >= 0)
            ++count;
    return count;
}

void TestScreensRescale::screenFollowsTheScale_data() {
    // The route of the screen; none for a tab.
    QTest::addColumn<QString>("route");

    QTest::newRow("home tab") << QString();
    QTest::newRow("search") << QStringLiteral("/homesearchpage");
    QTest::newRow("article") << QStringLiteral("/homecontentdetailpage/%1").arg(kArticle);
    QTest::newRow("community tab") << QString();
    QTest::newRow("composer") << QStringLiteral("/communitypostpage");
    QTest::newRow("VIP centre") << QStringLiteral("/minevipcenterpage");
    QTest::newRow("withdrawal") << QStringLiteral("/mineagentocashpage/0");
}

void TestScreensRescale::screenFollowsTheScale() {
    QFETCH(QString, route);
    const QString row = QString::fromLatin1(QTest::currentDataTag());

    // A tab shows alone in the secondary pane; a route opens over the home tab.
    m_shell->findChild<MainPage*>()->select(row == u"community tab" ? IndexPage::kCommunityTab : 0);
    if (!route.isEmpty()) {
        GoSplitRouters::prepJumpRoute(m_shell->splitView(), route);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BaseWidget*>(topPage()), 5000);
    }

    // Where each screen's bar, box and font are.
    std::function<Parts()> find;
    if (row == u"home tab") {
        find = [this] {
            auto* home = tab<HomePage>();
            QWidget* search = visibleNamed(home, QStringLiteral("navSearch"));
            return Parts{visibleNamed(home, QStringLiteral("navBar")), search, firstLabel(search)};
        };
    } else if (row == u"search") {
        find = [this] {
            QWidget* box = visibleNamed(topPage(), QStringLiteral("searchBox"));
            return Parts{box ? box->parentWidget() : nullptr, box,
                         visibleNamed(topPage(), QStringLiteral("searchField"))};
        };
    } else if (row == u"article") {
        find = [this] {
            QWidget* page = topPage();
            PageHeader* header = page ? page->findChild<PageHeader*>() : nullptr;
            return Parts{header && header->isVisible() ? header : nullptr,
                         visibleNamed(page, QStringLiteral("actionBar")),
                         visibleNamed(page, QStringLiteral("detailTitle"))};
        };
    } else if (row == u"community tab") {
        find = [this] {
            auto* community = tab<CommunityPage>();
            QWidget* tabs = visibleNamed(community, QStringLiteral("communityTabs"));
            QWidget* topic = visibleNamed(community, QStringLiteral("feedTopic"));
            return Parts{visibleNamed(tabs, QStringLiteral("navBar")),
                         visibleNamed(community, QStringLiteral("feedTopics")), firstLabel(topic)};
        };
    } else if (row == u"composer") {
        find = [this] {
            return Parts{visibleNamed(topPage(), QStringLiteral("topicRow")),
                         visibleNamed(topPage(), QStringLiteral("titleBox")),
                         visibleNamed(topPage(), QStringLiteral("topicName"))};
        };
    } else if (row == u"VIP centre") {
        find = [this] {
            QWidget* cards = visibleNamed(topPage(), QStringLiteral("productRow"));
            QWidget* card = nullptr;
            if (cards)
                for (QWidget* child : cards->findChildren<QWidget*>())
                    if (child->isVisible() &&
                        child->metaObject()->className() == QByteArrayLiteral("MineProductCard")) {
                        card = child;
                        break;
                    }
            return Parts{cards, card, visibleNamed(topPage(), QStringLiteral("vipName"))};
        };
    } else {
        find = [this] {
            return Parts{visibleNamed(topPage(), QStringLiteral("cashSubmit")),
                         visibleNamed(topPage(), QStringLiteral("cashGreyBox")),
                         visibleNamed(topPage(), QStringLiteral("cashBalance"))};
        };
    }
    const auto found = [&find] {
        const Parts parts = find();
        return parts.bar && parts.box && parts.font;
    };
    const auto measure = [&find] {
        const Parts parts = find();
        return Sizes{parts.bar->height(), parts.box->height(), pixelSize(parts.font)};
    };
    const auto missing = [&find] {
        const Parts parts = find();
        QStringList names;
        if (!parts.bar)
            names << QStringLiteral("bar");
        if (!parts.box)
            names << QStringLiteral("box");
        if (!parts.font)
            names << QStringLiteral("font");
        return QStringLiteral("not shown: ") + names.join(u' ');
    };
    QTRY_VERIFY2_WITH_TIMEOUT(found(), qPrintable(missing()), 10000);
    // The data has come and the parts have settled.
    QTest::qWait(500);
    // A tab's list is scrolled down a few rows: the row at the top stays at the top.
    QPointer<RefreshListView> list;
    int topRow = -1;
    const auto rowAtTop = [&list] {
        return list ? list->indexAt(QPoint(list->viewport()->width() / 2, 1)).row() : -2;
    };
    if (route.isEmpty()) {
        for (RefreshListView* view : m_shell->findChildren<RefreshListView*>())
            if (view->isVisible() && view->model() && view->model()->rowCount() > 6)
                list = view;
        QVERIFY(list);
        list->scrollTo(list->model()->index(4, 0), QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(rowAtTop() >= 3);
        topRow = rowAtTop();
    }
    const Sizes before = measure();
    const int requests = apiRequests();

    resizeTo(kLarge);
    const double factor = double(kLarge.width()) / kDesign.width();
    QCOMPARE(ScreenScaler::instance().factor(), factor);
    // A length n at the design size is n·factor, each rounded to whole pixels.
    const auto grown = [factor](int now, int was) { return std::abs(now - was * factor) <= 1.5; };
    QTRY_VERIFY_WITH_TIMEOUT(found() && grown(measure().bar, before.bar), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(found() && grown(measure().box, before.box), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(found() && grown(measure().font, before.font), 5000);
    QVERIFY(found());
    const Sizes after = measure();
    qInfo("%s: bar %d -> %d, box %d -> %d, font %d -> %d px", qPrintable(row), before.bar,
          after.bar, before.box, after.box, before.font, after.font);
    // Nothing was asked of the server again.
    QCOMPARE(apiRequests(), requests);
    if (topRow >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(rowAtTop(), topRow, 3000);

    resizeTo(kDesign);
    QTRY_VERIFY_WITH_TIMEOUT(found() && measure().bar == before.bar, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(found() && measure().box == before.box, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(found() && measure().font == before.font, 5000);
}

QTEST_MAIN(TestScreensRescale)
#include "test_screens_rescale.moc"
