#include "net_test_support.h"

#include "comments/comment_delegate.h"
#include "core/demo_content.h"
#include "home/detail/detail_rules.h"
#include "home/home_topic_detail_page.h"
#include "html_body/html_body_view.h"
#include "images/netimage_tool.h"
#include "inputs/input_photo_container.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "page/split_view.h"
#include "store/base_store.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"
#include "widgets/rounded_box.h"
#include "widgets/tap_box.h"

#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QThread>

using namespace NetTest;

namespace {

constexpr long long kReader = 1002;
constexpr const char* kCreate = "/api/community/create_comment";

// Gives a logged parameter as text whichever JSON type it arrived with: a string comes without its
// quotes, anything else as its JSON dump, so 55 and "55" both compare equal to "55".
QString str(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>())
                         : QString::fromStdString(v.dump());
}

} // namespace

class TestPostPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        // The session is started in the server's own user store, which is why byToken can find the
        // reader by this token a few lines below.
        AppGlobal::userToken = q(m_server->users().startSession(kReader));
        QVERIFY(!AppGlobal::userToken.isEmpty());
        QVERIFY(VexaToken::write(m_box.get(), AppGlobal::userToken));
        const auto reader =
            UserModel::fromJson(m_server->users().byToken(AppGlobal::userToken.toStdString()));
        // Must hold before the next line: QVERIFY returns on failure, so an empty result is never
        // dereferenced.
        QVERIFY(reader);
        BaseStore::instance().setUser(*reader);
        // Screen size and design size start out equal. The column test changes only the screen
        // size and puts this value back afterwards.
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
        // A members-only post of another author whose club the reader has not joined.
        DemoContent& c = *m_server->content();
        // The first post that meets all the conditions wins. clubMembers holds pairs of member and
        // author, so a count of zero for the reader and this author means that the club was not
        // joined.
        for (const Json& p : c.posts)
            if (p.value("is_subscribe", 0) == 1 && p.value("status", 0) == 1 &&
                p["_author"].get<long long>() != kReader &&
                !c.clubMembers.count({kReader, p["_author"].get<long long>()})) {
                m_locked = p["id"].get<long long>();
                break;
            }
        // An id still at zero means that the demo content has no fitting post. A failure in
        // initTestCase keeps the test functions from running, so they can rely on the ids.
        QVERIFY(m_locked > 0);
        for (const Json& p : c.posts) {
            // Each media of type 1 adds one through the bool-to-int conversion; picture() below
            // builds its medias with the same type.
            int pictures = 0;
            for (const Json& m : p["medias"])
                pictures += m.value("type", 0) == 1;
            if (pictures == 3 && p.value("status", 0) == 1 && p.value("is_subscribe", 0) == 0) {
                m_threePictures = p["id"].get<long long>();
                break;
            }
        }
        QVERIFY(m_threePictures > 0);
        // A public post whose newest comments hold three pictures, and an advert wider than
        // any column.
        for (const Json& p : c.posts)
            if (p.value("status", 0) == 1 && p.value("is_subscribe", 0) == 0) {
                // This may be the same post as m_threePictures, which does no harm: the pictures
                // added below belong to the comments and leave the post's own medias alone.
                m_pictured = p["id"].get<long long>();
                break;
            }
        QVERIFY(m_pictured > 0);
        // Each number gives a different address under /img/post/, the path by which the column
        // test recognises these tiles.
        const auto picture = [&c](int n) {
            return Json{{"media_url", c.files + "/img/post/" + std::to_string(n) + ".jpg"},
                        {"cover", ""},
                        {"thumb_width", 800},
                        {"thumb_height", 600},
                        {"type", 1}};
        };
        // Reads m_pictured when called, so the post must have been picked before. The author's id
        // differs from kReader, which makes these comments somebody else's.
        const auto comment = [&](long long id, Json medias) {
            return Json{{"id", id},
                        {"post_id", m_pictured},
                        {"comment", "配图评论"},
                        {"created_at", DemoContent::timeText(60)},
                        {"is_top", 0},
                        {"like_num", 0},
                        {"medias", medias},
                        {"_uid", 1004},
                        {"_replies", Json::array()}};
        };
        {
            // The server is already running on this content, so its mutex is held while the
            // comments go in and the author is changed.
            std::lock_guard lock(c.mutex);
            c.postComments.push_back(
                comment(990001, Json::array({picture(1), picture(2), picture(3)})));
            // At 3000 the advert is wider than both windows of the column test, 1138 and 1600, so
            // it fits its row only when it is scaled down.
            c.postComments.push_back(
                comment(990002, Json::array({{{"media_url", c.files + "/img/ads/comment.jpg"},
                                              {"cover", ""},
                                              {"thumb_width", 3000},
                                              {"thumb_height", 300},
                                              {"type", 3},
                                              {"ads_url", "minevipcenterpage"},
                                              {"redirect_type", 1}}})));
            // Marks the author of the locked post as verified; verifiedAuthorsBar waits for the
            // mark that comes from this.
            for (const Json& p : c.posts)
                if (p["id"].get<long long>() == m_locked)
                    c.users.update(p["_author"].get<long long>(),
                                   [](Json& u) { u["auth_status"] = 1; });
        }
    }

    // Clears the globals before the server goes here and before m_box goes with the test object,
    // so that nothing reaches through them afterwards.
    void cleanupTestCase() {
        OverlayLayer::instance().install(nullptr);
        AppGlobal::settingsBox = nullptr;
        AppGlobal::userToken.clear();
        m_server.reset();
    }

    // The hooks are reset before the route hook is set, since the reset would drop it. With the
    // hook in place a jump only adds its route to m_routes, where a test can read it.
    void init() {
        Utils::resetHooks();
        m_routes.clear();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { m_routes << route; };
        // The server outlives each test, so its log is emptied here; tests that count entries or
        // read the first one then see their own requests only.
        m_server->log().clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        m_split = new SplitView(m_window.get());
        m_split->resize(1138, 761);
        // A plain page at the bottom of the stack, so that the detail page is pushed over
        // something and can be closed again.
        m_split->push(new QLabel(QStringLiteral("tab")));
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The overlay lets go of the window before the window is destroyed, and m_split goes with the
    // window as its child. Deferred deletes are then run by hand so that no widget of this test
    // lives on into the next, and the hooks are reset last, after the destructors have run.
    void cleanup() {
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Utils::resetHooks();
    }

    void showsALockedPost() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        // The button may come later than the detail itself, so it is waited for before its name is
        // read.
        QTRY_VERIFY(s->clubButton());
        QCOMPARE(s->clubButton()->objectName(), QStringLiteral("clubJoin"));
        // Counts the video objects of the body that are locked; images and open videos add
        // nothing.
        int locked = 0;
        for (const auto& o : s->htmlView()->body().objects)
            locked += o.kind == HtmlBodyObject::Kind::Video && o.locked;
        QVERIFY(locked >= 1);
        QVERIFY(s->findChild<QWidget*>(QStringLiteral("postBar")));
    }

    // A post's like flips the flag and leaves the count as the detail brought it.
    void likeFlipsTheFlagOnly() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        // Both values are read before the tap, so the test works whether the post starts out liked
        // or not.
        const qint64 count = DetailRules::integer(s->data(), "like_num");
        const qint64 liked = DetailRules::integer(s->data(), "is_like");
        s->postLike();
        // 1 - liked is the opposite flag: 0 becomes 1 and 1 becomes 0.
        QTRY_COMPARE(DetailRules::integer(s->data(), "is_like"), 1 - liked);
        QCOMPARE(DetailRules::integer(s->data(), "like_num"), count);
        const auto log = m_server->log().entriesFor("/api/community/like");
        QCOMPARE(str(log.at(0)["params"]["type"]), QStringLiteral("post"));
        // The second like takes the flag back to its first value, which also leaves the post on
        // the server as this test found it.
        s->postLike();
        QTRY_COMPARE(DetailRules::integer(s->data(), "is_like"), liked);
    }

    void sendsCommentsAndReplies() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        // An empty text must send nothing, neither as a comment here nor as a reply below, even
        // though the ids are filled in.
        s->inputTxt(QString::number(m_locked), QStringLiteral("0"), QString(),
                    QStringLiteral("[]"));
        s->onReply(QStringLiteral("回复@x"), QStringLiteral("55"));
        QVERIFY(s->isReply());
        s->inputTxt(QStringLiteral("0"), QStringLiteral("55"), QString(), QString());
        // A request that must not come cannot be waited for, so the test gives it 100 ms to show
        // up before it checks that the log is empty.
        QTest::qWait(100);
        QVERIFY(m_server->log().entriesFor(kCreate).empty());
        s->onReply(QStringLiteral("回复@x"), QStringLiteral("55"));
        s->inputTxt(QStringLiteral("0"), QStringLiteral("55"), QStringLiteral("同意"), QString());
        // One at a time: the log keeps the order in which the stand-in answered.
        QTRY_COMPARE(m_server->log().entriesFor(kCreate).size(), size_t(1));
        s->inputTxt(QString::number(m_locked), QStringLiteral("0"), QStringLiteral("写得好"),
                    QStringLiteral("[]"));
        QTRY_COMPARE(m_server->log().entriesFor(kCreate).size(), size_t(2));
        const auto log = m_server->log().entriesFor(kCreate);
        // The two ids tell the kinds apart: a reply carries post_id 0 and the comment's id, a
        // comment on the post carries the post's id and comment_id 0. The medias text goes out as
        // it was passed, empty or "[]".
        QCOMPARE(str(log[0]["params"]["post_id"]), QStringLiteral("0"));
        QCOMPARE(str(log[0]["params"]["comment_id"]), QStringLiteral("55"));
        QCOMPARE(str(log[0]["params"]["medias"]), QString());
        QCOMPARE(str(log[1]["params"]["post_id"]), QString::number(m_locked));
        QCOMPARE(str(log[1]["params"]["comment_id"]), QStringLiteral("0"));
        QCOMPARE(str(log[1]["params"]["medias"]), QStringLiteral("[]"));
    }

    // Passes the reader's own aff as that of the post's author, so the page has to treat the post
    // as the reader's own and answer with a toast. The toasts are looked through right after the
    // call, so the toast must be up by the time getSubscrip returns.
    void ownPostRefusesTheClub() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        Json me = {{"aff", BaseStore::instance().user()->aff}};
        s->getSubscrip(m_locked, me);
        bool shown = false;
        for (ToastBox* t : OverlayLayer::instance().toasts())
            shown = shown || t->text() == Utils::txt(QStringLiteral("bdyuezj"));
        QVERIFY(shown);
    }

    void secondPictureOpensTheGalleryOnIt() {
        HomeTopicDetailState* s = open(m_threePictures);
        QVERIFY(s);
        QCOMPARE(s->imgPreview()["resources"].size(), size_t(3));
        HtmlBodyView* body = s->htmlView();
        int seen = 0;
        // i runs over every object of the body while seen counts images only, because ++seen is
        // reached only once the kind has matched. The tap therefore lands on the second image even
        // when text or other objects stand between the two.
        for (int i = 0; i < int(body->body().objects.size()); ++i)
            if (body->body().objects[size_t(i)].kind == HtmlBodyObject::Kind::Image && ++seen == 2)
                body->tapAt(body->objectRect(i).center());
        QCOMPARE(m_routes.size(), 1);
        QVERIFY(m_routes[0].startsWith(QStringLiteral("/homepreviewviewpage/")));
        // The gallery's index counts from zero, so the second picture is 1.
        QCOMPARE(s->imgPreview()["index"].get<int>(), 1);
    }

    // A post whose comments hold three pictures and an advert wider than any column keeps its
    // column, and every comment's pictures, within its view, at the window's first size and at
    // a larger one.
    void picturedCommentsStayInTheColumn_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1138 x 761") << QSize(1138, 761);
        QTest::newRow("1600 x 1000") << QSize(1600, 1000);
    }

    void picturedCommentsStayInTheColumn() {
        QFETCH(QSize, window);
        ScreenScaler::instance().setScreenSize(QSizeF(window));
        // The guard also runs when a QVERIFY returns early, so a failure at 1600 x 1000 does not
        // leave that scale to the tests after it.
        const auto scale =
            qScopeGuard([] { ScreenScaler::instance().setScreenSize(QSizeF(1138, 761)); });
        // The split view is sized by hand, as in init, so window and split view are both resized,
        // and before open(), so that the page is built at this width.
        m_window->resize(window);
        m_split->resize(window);
        HomeTopicDetailState* s = open(m_pictured);
        QVERIFY(s);
        RefreshListView* view = s->listView();
        auto* delegate = qobject_cast<CommentDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        const int viewWidth = view->viewport()->width();
        QVERIFY(s->commentsBox()->header()->width() <= viewWidth);
        auto* title = s->findChild<QLabel*>(QStringLiteral("detailTitle"));
        // Maps the title's right edge, the point at x = width, into the viewport's coordinates,
        // where it can be compared with the viewport's width.
        QVERIFY(title->mapTo(view->viewport(), QPoint(title->width(), 0)).x() <= viewWidth);
        // A maximum of 0 means that there is nothing to scroll to sideways.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        // Counted so that the width checks in the loop cannot pass merely because no picture was
        // found.
        int pictures = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            QRect where;
            CommentItem* item = delegate->itemAt(view->model()->index(row, 0), &where);
            QVERIFY(item);
            // QRect::right() is left + width - 1, hence the strict comparison: in a view 700 wide,
            // a row that fills it ends at 699.
            QVERIFY(where.right() < viewWidth);
            // An item can hold other image tiles as well; only those with a post or advert address
            // are measured.
            for (NetImageTool* tile : item->findChildren<NetImageTool*>()) {
                const QString url = tile->url();
                if (!url.contains(QStringLiteral("/img/post/")) &&
                    !url.contains(QStringLiteral("/img/ads/")))
                    continue;
                // The tile's position is relative to its item, so the item's own corner is added
                // to bring both rectangles into the same coordinates.
                const QRect box(where.topLeft() + tile->mapTo(item, QPoint()), tile->size());
                QVERIFY2(box.right() < where.right() + 1,
                         qPrintable(QStringLiteral("row %1: %2 > %3")
                                        .arg(row)
                                        .arg(box.right())
                                        .arg(where.right())));
                ++pictures;
            }
        }
        // The three pictures and the advert.
        QVERIFY(pictures >= 4);
    }

    // In reply mode the bar offers no pictures or video; back out of it, it offers them again.
    void replyModeOffersNoAttachments() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        auto* bar = qobject_cast<InputPhotoContainer*>(s->inputWidget());
        QVERIFY(bar);
        s->onReply(QStringLiteral("回复@x"), QStringLiteral("55"));
        QTRY_VERIFY(bar->isOpen());
        QTRY_VERIFY(bar->panel()->isVisible());
        // A part that was never made counts as not offered, the same as one that is hidden, so
        // null passes here.
        QVERIFY(!bar->mediaArea() || !bar->mediaArea()->isVisible());
        QVERIFY(!bar->pictureModeRow() || !bar->pictureModeRow()->isVisible());
        QVERIFY(!bar->videoModeRow() || !bar->videoModeRow()->isVisible());
        QVERIFY(!bar->takePicture(PickedFile{QStringLiteral("a.png"), QStringLiteral("/nope")}));
        // Leaves reply mode. Only then does opening the bar again bring the attachments back.
        s->resetXcfocusNode();
        bar->inputToggle(true);
        QTRY_VERIFY(bar->panel()->isVisible());
        // Here the media area must exist as well as be visible, the reverse of the check in reply
        // mode.
        QVERIFY(bar->mediaArea() && bar->mediaArea()->isVisible());
        QVERIFY(bar->pictureModeRow()->isVisible());
    }

    // A verified author's bar: the avatar in its red-gradient ring, the red mark after the name.
    void verifiedAuthorsBar() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        // The bar is made anew when the post's follow state comes: it is looked up each time.
        const auto barNow = [s] { return s->findChild<QWidget*>(QStringLiteral("postBar")); };
        QTRY_VERIFY(barNow() && barNow()->findChild<QWidget*>(QStringLiteral("verifiedMark")));
        // Looked up only after the wait has seen the mark. Nothing below waits again, so the bar
        // is not replaced while these pointers are in use.
        QWidget* bar = barNow();
        QWidget* mark = bar->findChild<QWidget*>(QStringLiteral("verifiedMark"));
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->width(), DesktopExtension::wi(12));
        auto* avatar = bar->findChild<QWidget*>(QStringLiteral("authorAvatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->width(), DesktopExtension::wi(30));
        // Compares the mark's left edge with the avatar's right edge, both in the bar's
        // coordinates.
        QVERIFY(mark->mapTo(bar, QPoint()).x() >
                avatar->mapTo(bar, QPoint(avatar->width(), 0)).x());
        // The ring's top is the gradient's middle, its left end the first stop: both red.
        const QImage shown = avatar->grab().toImage();
        for (const QPoint& at : {QPoint(shown.width() / 2, 0), QPoint(0, shown.height() / 2)}) {
            const QColor ring = shown.pixelColor(at);
            // Ranges leave room for blending at the ring's edge: red above 192, green below 160,
            // and more than half opaque. The actual colour is printed on failure.
            QVERIFY2(ring.red() > 0xC0 && ring.green() < 0xA0 && ring.alpha() > 0x80,
                     qPrintable(ring.name(QColor::HexArgb)));
        }
    }

    void closingTellsTheFeeds() {
        QObject listener;
        QList<Json> seen;
        // Collects only the events named postSubscript, so others on the same bus do not disturb
        // the count.
        auto sub = UtilEventbus::instance().on(&listener, [&seen](const EventbusClass& e) {
            if (e.name() == QStringLiteral("postSubscript"))
                seen << e.map();
        });
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        m_split->close(m_split->topPage());
        // Runs the deletes that closing may have put off, before the event is waited for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen[0]["data"]["id"].get<long long>(), m_locked);
        QCOMPARE(seen[0]["data"]["is_fans"].get<long long>(), 0LL);
    }

private:
    // Waits in two steps, up to 5 s for the page to have a state and up to 10 s for that state to
    // finish loading. A timeout or a state of another type gives null, so callers check the result
    // before they use it.
    HomeTopicDetailState* open(long long id) {
        auto* page = new HomeTopicDetailPage(QString::number(id));
        m_split->push(page);
        if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
            return nullptr;
        auto* s = qobject_cast<HomeTopicDetailState*>(page->state());
        if (!s || !QTest::qWaitFor([s] { return !s->isLoading(); }, 10000))
            return nullptr;
        // Lets the event loop run a little longer, for layout and queued work that follows the end
        // of loading.
        QTest::qWait(50);
        return s;
    }

    // Members are destroyed from the bottom up: the window goes before m_box, and m_box before the
    // directory it was opened in.
    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it is valid only between init and cleanup.
    SplitView* m_split = nullptr;
    QStringList m_routes;
    long long m_locked = 0;
    long long m_threePictures = 0;
    long long m_pictured = 0;
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPostPage)
#include "test_post_page.moc"
