#include "net_test_support.h"

#include "core/demo_content.h"
#include "home/detail/detail_rules.h"
#include "home/home_topic_detail_page.h"
#include "html_body/html_body_view.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "page/split_view.h"
#include "store/base_store.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"

#include <QLabel>
#include <QTest>
#include <QThread>

using namespace NetTest;

namespace {

constexpr long long kReader = 1002;
constexpr const char* kCreate = "/api/community/create_comment";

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
        AppGlobal::userToken = q(m_server->users().startSession(kReader));
        QVERIFY(!AppGlobal::userToken.isEmpty());
        QVERIFY(VexaToken::write(m_box.get(), AppGlobal::userToken));
        const auto reader =
            UserModel::fromJson(m_server->users().byToken(AppGlobal::userToken.toStdString()));
        QVERIFY(reader);
        BaseStore::instance().setUser(*reader);
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
        // A members-only post of another author whose club the reader has not joined.
        DemoContent& c = *m_server->content();
        for (const Json& p : c.posts)
            if (p.value("is_subscribe", 0) == 1 && p.value("status", 0) == 1 &&
                p["_author"].get<long long>() != kReader &&
                !c.clubMembers.count({kReader, p["_author"].get<long long>()})) {
                m_locked = p["id"].get<long long>();
                break;
            }
        QVERIFY(m_locked > 0);
        for (const Json& p : c.posts) {
            int pictures = 0;
            for (const Json& m : p["medias"])
                pictures += m.value("type", 0) == 1;
            if (pictures == 3 && p.value("status", 0) == 1 && p.value("is_subscribe", 0) == 0) {
                m_threePictures = p["id"].get<long long>();
                break;
            }
        }
        QVERIFY(m_threePictures > 0);
    }

    void cleanupTestCase() {
        OverlayLayer::instance().install(nullptr);
        AppGlobal::settingsBox = nullptr;
        AppGlobal::userToken.clear();
        m_server.reset();
    }

    void init() {
        Utils::resetHooks();
        m_routes.clear();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { m_routes << route; };
        m_server->log().clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        m_split = new SplitView(m_window.get());
        m_split->resize(1138, 761);
        m_split->push(new QLabel(QStringLiteral("tab")));
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Utils::resetHooks();
    }

    void showsALockedPost() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        QTRY_VERIFY(s->clubButton());
        QCOMPARE(s->clubButton()->objectName(), QStringLiteral("clubJoin"));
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
        const qint64 count = DetailRules::integer(s->data(), "like_num");
        const qint64 liked = DetailRules::integer(s->data(), "is_like");
        s->postLike();
        QTRY_COMPARE(DetailRules::integer(s->data(), "is_like"), 1 - liked);
        QCOMPARE(DetailRules::integer(s->data(), "like_num"), count);
        const auto log = m_server->log().entriesFor("/api/community/like");
        QCOMPARE(str(log.at(0)["params"]["type"]), QStringLiteral("post"));
        s->postLike();
        QTRY_COMPARE(DetailRules::integer(s->data(), "is_like"), liked);
    }

    void sendsCommentsAndReplies() {
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        s->inputTxt(QString::number(m_locked), QStringLiteral("0"), QString(),
                    QStringLiteral("[]"));
        s->onReply(QStringLiteral("回复@x"), QStringLiteral("55"));
        QVERIFY(s->isReply());
        s->inputTxt(QStringLiteral("0"), QStringLiteral("55"), QString(), QString());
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
        QCOMPARE(str(log[0]["params"]["post_id"]), QStringLiteral("0"));
        QCOMPARE(str(log[0]["params"]["comment_id"]), QStringLiteral("55"));
        QCOMPARE(str(log[0]["params"]["medias"]), QString());
        QCOMPARE(str(log[1]["params"]["post_id"]), QString::number(m_locked));
        QCOMPARE(str(log[1]["params"]["comment_id"]), QStringLiteral("0"));
        QCOMPARE(str(log[1]["params"]["medias"]), QStringLiteral("[]"));
    }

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
        for (int i = 0; i < int(body->body().objects.size()); ++i)
            if (body->body().objects[size_t(i)].kind == HtmlBodyObject::Kind::Image && ++seen == 2)
                body->tapAt(body->objectRect(i).center());
        QCOMPARE(m_routes.size(), 1);
        QVERIFY(m_routes[0].startsWith(QStringLiteral("/homepreviewviewpage/")));
        QCOMPARE(s->imgPreview()["index"].get<int>(), 1);
    }

    void closingTellsTheFeeds() {
        QObject listener;
        QList<Json> seen;
        auto sub = UtilEventbus::instance().on(&listener, [&seen](const EventbusClass& e) {
            if (e.name() == QStringLiteral("postSubscript"))
                seen << e.map();
        });
        HomeTopicDetailState* s = open(m_locked);
        QVERIFY(s);
        m_split->close(m_split->topPage());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen[0]["data"]["id"].get<long long>(), m_locked);
        QCOMPARE(seen[0]["data"]["is_fans"].get<long long>(), 0LL);
    }

private:
    HomeTopicDetailState* open(long long id) {
        auto* page = new HomeTopicDetailPage(QString::number(id));
        m_split->push(page);
        if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
            return nullptr;
        auto* s = qobject_cast<HomeTopicDetailState*>(page->state());
        if (!s || !QTest::qWaitFor([s] { return !s->isLoading(); }, 10000))
            return nullptr;
        QTest::qWait(50);
        return s;
    }

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_window;
    SplitView* m_split = nullptr;
    QStringList m_routes;
    long long m_locked = 0;
    long long m_threePictures = 0;
};

QTEST_MAIN(TestPostPage)
#include "test_post_page.moc"
