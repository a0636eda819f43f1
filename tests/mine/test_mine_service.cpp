// The service chat, the common questions and the official groups against the stand-in: both
// senders, links only where an address stands, picture sizes, sending texts and pictures, the
// failure paths, the help group and the contact channels.
#include "api/home_api.h"
#include "images/netimage_tool.h"
#include "inputs/file_picker.h"
#include "inputs/input_container.h"
#include "inputs/input_text_field.h"
#include "mine/mine_groups_page.h"
#include "mine/mine_norquestion_page.h"
#include "mine/mine_service_page.h"
#include "mine_test_support.h"
#include "overlays/local_png.h"
#include "page/split_view.h"
#include "theme/desktop_extension.h"
#include "widgets/tap_box.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>

using Piece = MineServicePageState::Piece;
Q_DECLARE_METATYPE(QList<Piece>)

namespace {

/// Puts a route's own handler back when the test ends.
struct RouteSwap {
    RouteSwap(StandinServer& server, const std::string& path, RouteTable::Handler handler)
        : m_server(server), m_path(path), m_normal(*server.routes().find(path)) {
        server.routes().add(path, std::move(handler));
    }
    ~RouteSwap() { m_server.routes().add(m_path, m_normal); }
    StandinServer& m_server;
    std::string m_path;
    RouteTable::Handler m_normal;
};

/// The most resident memory this process has had.
qint64 peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class TestMineService : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;
    QPointer<BaseWidget> m_page;
    std::unique_ptr<QTemporaryDir> m_files;
    std::optional<PickedFile> m_pick;

    template <class State> State* open(BaseWidget* page) {
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        m_split->setSecondary(new QWidget);
        m_page = page;
        m_split->push(page);
        if (!QTest::qWaitFor([this] { return m_page && m_page->state() != nullptr; }, 5000))
            return nullptr;
        return static_cast<State*>(m_page->state());
    }
    MineServicePageState* openChat(const char* user = "lin_xiaoyu") {
        if (user && f.logIn(user).isEmpty())
            return nullptr;
        auto* state = open<MineServicePageState>(new MineServicePage);
        if (!state ||
            !QTest::qWaitFor([&] { return m_page && (!state->isLoading() || state->hasError()); },
                             20000))
            return nullptr;
        return state;
    }
    void loadConfig() {
        bool configured = false;
        reqConfig(this, [&](auto) { configured = true; });
        QTRY_VERIFY_WITH_TIMEOUT(configured, 20000);
    }
    static QString messageOf(const Json& m) {
        return QString::fromStdString(m.value("message", std::string()));
    }
    Json lastFeeding() {
        const auto sent = f.requests("/api/message/feeding");
        return sent.empty() ? Json() : sent.back()["params"];
    }

private slots:
    void initTestCase() {
        QVERIFY(f.start(1));
        m_files = std::make_unique<QTemporaryDir>();
        FilePicker::setPicker([this](QWidget*, FilePicker::Kind, const FilePicker::Done& done) {
            QTimer::singleShot(0, [done, file = m_pick] { done(file); });
        });
    }
    void init() {
        f.resetAll();
        m_pick.reset();
    }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }

    void links_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::newRow("no address")
            << QStringLiteral("你好，请问") << QList<Piece>{{QStringLiteral("你好，请问"), false}};
        QTest::newRow("http alone") << QStringLiteral("http 不是地址")
                                    << QList<Piece>{{QStringLiteral("http 不是地址"), false}};
        QTest::newRow("one") << QStringLiteral("看 https://www.orvane.net/help 好")
                             << QList<Piece>{{QStringLiteral("看 "), false},
                                             {QStringLiteral("https://www.orvane.net/help"), true},
                                             {QStringLiteral(" 好"), false}};
        QTest::newRow("two") << QStringLiteral("a http://x.com b https://y.org/p?q=1")
                             << QList<Piece>{{QStringLiteral("a "), false},
                                             {QStringLiteral("http://x.com"), true},
                                             {QStringLiteral(" b "), false},
                                             {QStringLiteral("https://y.org/p?q=1"), true}};
        // Two addresses in a piece that holds no "http": each alone is a link, not the rest.
        QTest::newRow("two ftp") << QStringLiteral("ftp://a.bc 和 ftp://d.ef")
                                 << QList<Piece>{{QStringLiteral("ftp://a.bc"), true},
                                                 {QStringLiteral(" 和 "), false},
                                                 {QStringLiteral("ftp://d.ef"), true}};
    }
    void links() {
        QFETCH(QString, text);
        QFETCH(QList<Piece>, pieces);
        MineServicePageState state;
        QCOMPARE(state.characterDeal(text), pieces);
    }

    void pictureSizes_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("wide window")
            << QStringLiteral("https://f/p.jpg??640_480") << 2000.0 << 761.0 << QSizeF(640, 480);
        QTest::newRow("narrow window") << QStringLiteral("https://f/p.jpg??640_480") << 420.0
                                       << 761.0 << QSizeF(322, 322 * 480.0 / 640);
        QTest::newRow("0_0") << QStringLiteral("https://f/p.jpg??0_0") << 2000.0 << 761.0
                             << QSizeF(150, 150);
        QTest::newRow("x_y") << QStringLiteral("https://f/p.jpg??x_y") << 2000.0 << 761.0
                             << QSizeF(150, 150);
        QTest::newRow("one number")
            << QStringLiteral("https://f/p.jpg??640") << 2000.0 << 761.0 << QSizeF(150, 150);
        QTest::newRow("no size") << QStringLiteral("https://f/p_1.jpg") << 2000.0 << 761.0
                                 << QSizeF(150, 150);
        QTest::newRow("negative") << QStringLiteral("https://f/p.jpg??-640_480") << 2000.0 << 761.0
                                  << QSizeF(150, 150);
        // Higher than the window: the window's height, the proportions kept by the width.
        QTest::newRow("higher than the window")
            << QStringLiteral("https://f/p.jpg??300_1200") << 2000.0 << 600.0 << QSizeF(150, 600);
        QTest::newRow("millions high")
            << QStringLiteral("https://f/p.jpg??800_5000000") << 2000.0 << 761.0 << QSizeF(1, 761);
        QTest::newRow("beyond any number")
            << QStringLiteral("https://f/p.jpg??1_1e308") << 2000.0 << 761.0 << QSizeF(1, 761);
        QTest::newRow("millions wide")
            << QStringLiteral("https://f/p.jpg??5000000_800") << 2000.0 << 761.0 << QSizeF(1902, 1);
    }
    void pictureSizes() {
        QFETCH(QString, message);
        QFETCH(double, window);
        QFETCH(double, height);
        QFETCH(QSizeF, size);
        const QSizeF got = MineServicePageState::pictureSize(message, window, height);
        QVERIFY2(qAbs(got.width() - size.width()) < 1e-6 &&
                     qAbs(got.height() - size.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
        QCOMPARE(MineServicePageState::pictureUrl(QStringLiteral("https://f/p.jpg??1_2")),
                 QStringLiteral("https://f/p.jpg"));
    }

    // A picture message whose size the server gives as millions of units high: the chat shows
    // it no higher than the window, decodes it for that box, and stays small and alive.
    void absurdPictureSizeKeepsTheChatSmall() {
        QVERIFY(!f.logIn("lin_xiaoyu").isEmpty());
        const std::string picture = f.server->filesUrl() + "/img/chat/welcome.jpg";
        RouteSwap feedback(
            *f.server, "/api/message/feedback", [picture](const RouteTable::Request&) {
                return RouteTable::ok(Json::array({Json{{"status", 2},
                                                        {"messageType", 2},
                                                        {"message", picture + "??800_5000000"},
                                                        {"createdAt", "2026-01-01 10:00:00"}}}));
            });
        const qint64 before = peakResidentBytes();
        MineServicePageState* state = openChat(nullptr);
        QVERIFY(state);
        QTRY_COMPARE(state->rows().size(), 1);
        auto* shown = state->rows()[0]->findChild<NetImageTool*>(QStringLiteral("picture"));
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isLoading(), 20000);
        QVERIFY2(shown->height() <= f.window->height(),
                 qPrintable(QString::number(shown->height())));
        QVERIFY(shown->width() >= 1);
        const QImage image = shown->image();
        QVERIFY(qint64(image.width()) * image.height() <=
                qint64(shown->width() + 1) * (shown->height() + 1) * 4);
        // Laid out, painted and scrolled to its end.
        auto* scroll = qobject_cast<QScrollArea*>(
            state->rows()[0]->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        QVERIFY(!m_page->grab().isNull());
        // The peak, so that a picture decoded and let go again still counts.
        const qint64 grown = peakResidentBytes() - before;
        QVERIFY2(grown < 150ll << 20, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    }

    void conversationShowsBothSidesNewestLowest() {
        MineServicePageState* state = openChat();
        QVERIFY(state);
        QVERIFY(!state->hasError());
        const Json& chat = state->conversation();
        QVERIFY(chat.size() >= 8);
        QTRY_COMPARE(state->rows().size(), int(chat.size()));
        // Row i from the top shows message size-1-i.
        for (int i = 0; i < state->rows().size(); ++i) {
            const Json& message = chat[chat.size() - 1 - size_t(i)];
            const bool mine = message["status"] == 1;
            QWidget* row = state->rows()[i];
            QCOMPARE(row->objectName(),
                     mine ? QStringLiteral("userMessage") : QStringLiteral("serviceMessage"));
            auto* avatar = row->findChild<LocalPNG*>(QStringLiteral("avatar"));
            QCOMPARE(avatar->name(),
                     mine ? QStringLiteral("ov_mine_me") : QStringLiteral("ov_mine_server"));
            if (message["messageType"] != 1) {
                auto* picture = row->findChild<NetImageTool*>(QStringLiteral("picture"));
                QVERIFY(picture);
                const QString text = messageOf(message);
                if (text.endsWith(QLatin1String("??0_0")) || text.endsWith(QLatin1String("??x_y")))
                    QCOMPARE(picture->size(),
                             QSize(DesktopExtension::wi(150), DesktopExtension::wi(150)));
            }
        }
        QCOMPARE(f.requests("/api/message/feedback")[0]["params"]["page"], Json(1));
        QCOMPARE(state->pageNumber(), 2);
    }

    // A message's bubble takes the room its row leaves: a 40-character one is wider than half
    // the row, a long one wraps inside the row beside the avatar.
    void bubblesTakeTheRowsWidth_data() {
        QTest::addColumn<int>("characters");
        QTest::newRow("40 characters") << 40;
        QTest::newRow("400 characters") << 400;
    }
    void bubblesTakeTheRowsWidth() {
        QFETCH(int, characters);
        MineServicePageState* state = openChat();
        QVERIFY(state);
        const QString text = QString(characters, QChar(0x4F60));
        state->input()->field()->setPlainText(text);
        MineTest::tap(state->input()->sendButton());
        QTRY_VERIFY_WITH_TIMEOUT(!state->rows().isEmpty() &&
                                     state->rows()
                                         .last()
                                         ->findChild<QLabel*>(QStringLiteral("messageText"))
                                         ->text()
                                         .contains(text),
                                 20000);
        QWidget* row = state->rows().last();
        QWidget* bubble = row->findChild<QWidget*>(QStringLiteral("bubble"));
        QWidget* avatar = row->findChild<QWidget*>(QStringLiteral("avatar"));
        // The row is laid out in steps as it is shown: what it settles at is what is checked.
        const auto inRowOf = [&] {
            return QRect(bubble->mapTo(row, QPoint(0, 0)), bubble->size());
        };
        QTRY_VERIFY(bubble->width() > row->width() / 2);
        QTRY_VERIFY(row->rect().contains(inRowOf()));
        QTRY_VERIFY(inRowOf().right() < avatar->mapTo(row, QPoint(0, 0)).x());
        const QRect inRow = inRowOf();
        auto* label = bubble->findChild<QLabel*>(QStringLiteral("messageText"));
        const int line = QFontMetrics(label->font()).height();
        if (characters > 100) {
            QTRY_VERIFY(label->height() > 3 * line);
            QVERIFY(inRow.width() >= row->width() - avatar->width() - DesktopExtension::wi(10) - 2);
        } else {
            QTRY_VERIFY(label->height() < 3 * line);
        }
    }

    // The chat opens at its newest message; a reader scrolled up keeps their place when the
    // window changes, and a sent message brings the reader back to the newest.
    void readerScrolledUpKeepsTheirPlace() {
        MineServicePageState* state = openChat();
        QVERIFY(state);
        QTRY_VERIFY(!state->rows().isEmpty());
        auto* scroll = qobject_cast<QScrollArea*>(
            state->rows()[0]->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        const int up = bar->maximum() / 3;
        bar->setValue(up);
        const int range = bar->maximum();
        f.window->resize(800, f.window->height());
        QTRY_VERIFY(bar->maximum() != range);
        QTest::qWait(50);
        QCOMPARE(bar->value(), up);
        f.window->resize(1138, f.window->height());
        QTRY_COMPARE(bar->maximum(), range);
        QCOMPARE(bar->value(), up);

        state->input()->field()->setPlainText(QStringLiteral("back to the end"));
        MineTest::tap(state->input()->sendButton());
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().size(), int(state->conversation().size()), 20000);
        QTRY_VERIFY(bar->maximum() > range);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // At the newest message the chat follows the window as it changes.
        f.window->resize(800, f.window->height());
        QTRY_VERIFY(bar->maximum() != range);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void tappingALinkOpensExactlyTheAddress() {
        MineServicePageState* state = openChat();
        QVERIFY(state);
        QLabel* twoLinks = nullptr;
        for (QLabel* label : m_page->findChildren<QLabel*>(QStringLiteral("messageText")))
            if (label->text().contains(QLatin1String("help/pay")))
                twoLinks = label;
        QVERIFY(twoLinks);
        // Runs: text, link, text, link, text.
        emit twoLinks->linkActivated(QStringLiteral("piece:3"));
        emit twoLinks->linkActivated(QStringLiteral("piece:0"));
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened[0].toString(),
                 QStringLiteral("https://www.orvane.net/help/pay?from=app&amp;tab=2"));
    }

    void sendingATrimmedText() {
        MineServicePageState* state = openChat();
        QVERIFY(state);
        const size_t before = state->conversation().size();
        state->input()->field()->setPlainText(QStringLiteral("  hi  "));
        MineTest::tap(state->input()->sendButton());
        QCOMPARE(state->input()->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(state->conversation().size(), before + 1, 20000);
        const Json sent = lastFeeding();
        QCOMPARE(sent["content"], Json("hi"));
        QCOMPARE(sent["type"], Json(1));
        QCOMPARE(sent["helpType"], Json(0));
        QCOMPARE(messageOf(state->conversation()[0]), QStringLiteral("hi"));
        QTRY_COMPARE(state->rows().size(), int(before + 1));
        QWidget* bottom = state->rows().last();
        QCOMPARE(bottom->objectName(), QStringLiteral("userMessage"));
        QVERIFY(bottom->findChild<QLabel*>(QStringLiteral("messageText"))
                    ->text()
                    .contains(QStringLiteral(">hi<")));
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);

        // Blanks alone send nothing, and the field is emptied.
        state->input()->field()->setPlainText(QStringLiteral("   "));
        MineTest::tap(state->input()->sendButton());
        QCOMPARE(state->input()->text(), QString());
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QTest::qWait(200);
        QCOMPARE(f.requests("/api/message/feeding").size(), size_t(1));
    }

    void failedSendKeepsTheConversation() {
        MineServicePageState* state = openChat();
        QVERIFY(state);
        const size_t before = state->conversation().size();
        f.server->faults().set("/api/message/feeding", Fault::refusal("太快了"));
        state->sendContent(QStringLiteral("你好"));
        QTRY_COMPARE_WITH_TIMEOUT(f.toastText(), Utils::txt("wlbjcs"), 20000);
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QCOMPARE(state->conversation().size(), before);
    }

    void sendingAPicture() {
        loadConfig();
        MineServicePageState* state = openChat();
        QVERIFY(state);
        const size_t before = state->conversation().size();
        const QString path = m_files->filePath(QStringLiteral("shot.png"));
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        m_pick = PickedFile{QStringLiteral("shot.png"), path};
        state->imagePickerAssets();
        QTRY_VERIFY_WITH_TIMEOUT(
            state->conversation().size() == before + 1 || !f.toastText().isEmpty(), 20000);
        QCOMPARE(f.toastText(), QString());
        QCOMPARE(state->conversation().size(), before + 1);
        const Json sent = lastFeeding();
        QCOMPARE(sent["type"], Json(2));
        const QString content = QString::fromStdString(sent["content"].get<std::string>());
        QVERIFY2(content.endsWith(QLatin1String("??64_32")), qPrintable(content));
        QCOMPARE(messageOf(state->conversation()[0]), AppGlobal::imgBase + content);
        QCOMPARE(state->conversation()[0]["messageType"], Json(2));
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    }

    void pictureThatDoesNotDecodeClosesTheOverlay() {
        loadConfig();
        MineServicePageState* state = openChat();
        QVERIFY(state);
        const QString path = m_files->filePath(QStringLiteral("broken.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        m_pick = PickedFile{QStringLiteral("broken.png"), path};
        state->imagePickerAssets();
        QTRY_VERIFY_WITH_TIMEOUT(!f.toastText().isEmpty(), 20000);
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QVERIFY(f.requests("/api/message/feeding").empty());
    }

    void failedFirstLoadRetriesPageOne() {
        f.server->faults().set("/api/message/feedback", *Fault::parse("http502,times:1"));
        MineServicePageState* state = openChat();
        QVERIFY(state);
        QVERIFY(state->hasError());
        QTRY_VERIFY(state->errorPlaceholder()->isVisible());
        MineTest::tap(state->errorPlaceholder());
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 20000);
        QVERIFY(!state->hasError());
        const auto asked = f.requests("/api/message/feedback");
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[1]["params"]["page"], Json(1));
    }

    void emptyConversationThenASend() {
        QVERIFY(!f.logIn("zhao_ran").isEmpty());
        RouteSwap feedback(*f.server, "/api/message/feedback", [](const RouteTable::Request&) {
            return RouteTable::ok(Json::array());
        });
        f.server->routes().add("/api/message/feeding",
                               [](const RouteTable::Request&) { return RouteTable::ok(nullptr); });
        MineServicePageState* state = openChat(nullptr);
        QVERIFY(state);
        QVERIFY(state->conversation().empty());
        QVERIFY(!m_page->findChild<QLabel*>(QStringLiteral("noticeStrip"))->isVisible());
        QTRY_VERIFY(state->input()->isVisible());
        state->sendContent(QStringLiteral("在吗"));
        QTRY_COMPARE_WITH_TIMEOUT(state->conversation().size(), size_t(1), 20000);
        QTRY_VERIFY(m_page->findChild<QLabel*>(QStringLiteral("noticeStrip"))->isVisible());
    }

    void commonQuestionsShowTheFirstGroup() {
        BaseStore::instance().setConfig(ConfigModel());
        auto* empty = open<MineNorquestionPageState>(new MineNorquestionPage);
        QVERIFY(empty);
        QTRY_VERIFY(empty->buildCount() > 0);
        QCOMPARE(empty->shownItems(), -1);
        f.clearWindow();
        loadConfig();
        const auto& help = BaseStore::instance().config()->help;
        QVERIFY(!help.isEmpty());
        auto* state = open<MineNorquestionPageState>(new MineNorquestionPage);
        QTRY_VERIFY(state->buildCount() > 0);
        QCOMPARE(state->shownItems(), int(help.first().items.size()));
        const auto questions = m_page->findChildren<QLabel*>(QStringLiteral("question"));
        QCOMPARE(questions.size(), int(help.first().items.size()));
        QCOMPARE(questions.first()->text(), help.first().items.first().question);
        QCOMPARE(m_page->findChildren<QLabel*>(QStringLiteral("answer")).size(),
                 int(help.first().items.size()));
    }

    void groupHeaderAndIcons() {
        QCOMPARE(MineGroupsPageState::headerRuns(QStringLiteral("加入群，防止失联，获取地址"),
                                                 QStringLiteral("防止失联")),
                 QStringList({QStringLiteral("加入群，"), QStringLiteral("防止失联"),
                              QStringLiteral("，获取地址")}));
        QCOMPARE(
            MineGroupsPageState::headerRuns(QStringLiteral("全文"), QStringLiteral("红")),
            QStringList({QStringLiteral("全文"), QStringLiteral("红"), QStringLiteral("全文")}));
        QCOMPARE(MineGroupsPageState::iconOf(QStringLiteral("Telegram")),
                 QStringLiteral("ov_mine_tg"));
        QCOMPARE(MineGroupsPageState::iconOf(QStringLiteral("telegram")),
                 QStringLiteral("ov_mine_potato"));
        QCOMPARE(MineGroupsPageState::iconOf(QString()), QStringLiteral("ov_mine_potato"));
    }

    void groupsOpenTheirChannels() {
        auto* state = open<MineGroupsPageState>(new MineGroupsPage);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 20000);
        QCOMPARE(state->groups().size(), size_t(2));
        const auto rows = m_page->findChildren<TapBox*>(QStringLiteral("channelRow"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->findChild<LocalPNG*>(QStringLiteral("channelIcon"))->name(),
                 QStringLiteral("ov_mine_tg"));
        QCOMPARE(rows[1]->findChild<LocalPNG*>(QStringLiteral("channelIcon"))->name(),
                 QStringLiteral("ov_mine_potato"));
        MineTest::tap(rows[1]);
        QCOMPARE(f.opened, QList<QUrl>({QUrl(QStringLiteral("https://ptt.im/orvane_official"))}));
        // A failed reload keeps the groups.
        f.server->faults().set("/api/home/getContactList", Fault::refusal("稍后再试"));
        bool done = false;
        state->getData([&](bool) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(f.toastText(), QStringLiteral("稍后再试"));
        QCOMPARE(state->groups().size(), size_t(2));
    }

    void failedGroupsLoadShowsTheMessage() {
        f.server->faults().set("/api/home/getContactList", Fault::refusal("群组维护中"));
        auto* state = open<MineGroupsPageState>(new MineGroupsPage);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 20000);
        QCOMPARE(f.toastText(), QStringLiteral("群组维护中"));
        QVERIFY(state->groups().empty());
    }
};

QTEST_MAIN(TestMineService)
#include "test_mine_service.moc"
