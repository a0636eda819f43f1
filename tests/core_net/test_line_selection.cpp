// Line selection against real stand-in listeners with their own probe behaviour.
#include "net_test_support.h"

#include "net/http_client.h"
#include "net/line_selection.h"
#include "net/network_http.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace NetTest;

namespace {

// What one selection reported. Counting the calls, and not just noting that one came, lets a test
// see that a single outcome arrived, or none at all.
struct Run {
    int calls = 0;
    bool failed = false;
    bool succeeded = false;
    // The global line as it stood inside the success callback, which shows that the line was
    // already set when the callback ran.
    QString lineAtSuccess;
};

// Starts a selection and returns at once; the record is filled in later, when the event loop runs
// one of the two callbacks, failure first and success second in the argument list. Both callbacks
// share ownership of the record, so it stays valid even if the test has already left on a failed
// check.
std::shared_ptr<Run> select(QObject* context) {
    auto run = std::make_shared<Run>();
    Utils::checkLineAsync(
        context,
        [run] {
            ++run->calls;
            run->failed = true;
        },
        [run] {
            ++run->calls;
            run->succeeded = true;
            run->lineAtSuccess = AppGlobal::currentLine;
        });
    return run;
}

// The list a report is expected to carry: one map for each losing line, in the order given.
Json report(std::initializer_list<std::pair<std::string, int>> items) {
    Json list = Json::array();
    for (const auto& [url, code] : items)
        list.push_back(Json{{"url", url}, {"code", code}});
    return list;
}

constexpr const char* kReport = "/api/home/domainCheckReport";
constexpr const char* kProbe = "/api/callback/checkLine";

} // namespace

class TestLineSelection : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Declared before the box, so that it is destroyed after it and the box closes while its
    // folder still exists.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;

    std::string line(int i) const { return m_server->lineUrl(i); }
    // A failed check in this helper leaves the helper, not the test that called it; the test is
    // marked failed but runs on.
    void storeLines(const QStringList& lines) {
        QVERIFY(m_box->putTextList(QStringLiteral("lines_url"), lines));
    }
    // Names the backup list's address through the settings box. The other way is the
    // ORVANE_BACKUP_LIST_URL variable, which one test below uses instead.
    void useBackupList() {
        QVERIFY(m_box->putText(QStringLiteral("github_url"), q(m_server->backupListUrl())));
    }

private slots:
    void initTestCase() {
        StandinServer::Options options;
        options.lines = 5;
        // Held far longer than the probe limit, so that only the limit can end a silent probe.
        options.holdMs = 30000;
        m_server = startServer(options);
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        QVERIFY(m_box);
    }

    // Runs before each test and each data row. The order of these steps is free, but a step left
    // out would let a fault, a stored list or an environment variable reach the next test.
    void init() {
        m_box->clear();
        for (int i = 0; i < m_server->lineCount(); ++i)
            m_server->setProbe(i, ProbeBehaviour::ok());
        m_server->setBackupListText("");
        m_server->faults().clearAll();
        m_server->log().clear();
        qunsetenv("ORVANE_BACKUP_LIST_URL");
        qunsetenv("ORVANE_LINES");
        // An address no list contains, so that a failed selection can be shown to have left the
        // global line alone.
        AppGlobal::currentLine = QStringLiteral("previous");
        // A fixed answer keeps the outcome independent of the network state of the machine that
        // runs the tests.
        LineSelection::setConnectivitySource([] { return LineSelection::Connectivity::Connected; });
    }

    void cleanupTestCase() {
        LineSelection::setConnectivitySource({});
        // The global is a bare pointer to the box owned by this object, so it is cleared before
        // the box goes.
        AppGlobal::settingsBox = nullptr;
        // The client's connections are closed first, and the event loop gets a moment to carry
        // that out, before the server they lead to is destroyed.
        NetworkHttp::_apiDio().closeConnections();
        QTest::qWait(50);
        m_server.reset();
    }

    void firstInListOrderWinsAndTheSilentLineIsReported() {
        m_server->setProbe(0, ProbeBehaviour::noAnswer());
        m_server->setProbe(1, ProbeBehaviour::slow(1200));
        storeLines({q(line(0)), q(line(1)), q(line(2))});
        useBackupList();

        QObject page;
        QElapsedTimer clock;
        clock.start();
        auto run = select(&page);
        // The wait is shorter than the 30 s for which the silent line is held, so a selection that
        // waited for that line to let go would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 25000);
        const qint64 took = clock.elapsed();
        QVERIFY(run->succeeded);
        QCOMPARE(run->lineAtSuccess, q(line(1)));
        QCOMPARE(AppGlobal::currentLine, q(line(1)));
        // The choice waited for the silent line's 5 s limit.
        QVERIFY2(took >= 4800 && took < 20000, QByteArray::number(took));

        // The report may still be under way when the success callback runs, so it is awaited on
        // its own.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->log().entriesFor(kReport).size(), size_t(1), 5000);
        const Json sent = m_server->log().entriesFor(kReport)[0];
        // The report travels over the line that has just won.
        QCOMPARE(sent["line"], Json(1));
        QCOMPARE(sent["params"]["list"], report({{line(0), 0}}));

        // The backup list came first, bare; then the probes, C's answer before B's.
        const std::vector<Json> all = m_server->log().entries();
        QCOMPARE(all.front()["path"], Json("/line.txt"));
        QCOMPARE(all.front()["method"], Json("GET"));
        QCOMPARE(all.front()["content_type"], Json(""));
        int answeredC = -1, answeredB = -1;
        for (int i = 0; i < int(all.size()); ++i) {
            if (all[i]["path"] != kProbe)
                continue;
            // No token is stored, so the probe carries an empty one. Comparing the dumped text
            // checks the order of the keys as well as their values.
            QCOMPARE(all[i]["params"].dump(), identityWithToken("").dump());
            if (all[i]["line"] == 2)
                answeredC = i;
            if (all[i]["line"] == 1)
                answeredB = i;
        }
        // Positions in the log stand for the order of arrival. The test is "greater than 0"
        // because position 0 belongs to the backup list, and -1 would mean that the probe was not
        // found.
        QVERIFY(answeredC > 0 && answeredB > answeredC);
    }

    void onlyExactly200WinsAndEverythingIsTrimmed() {
        m_server->setProbe(0, ProbeBehaviour::withStatus(204));
        m_server->setProbe(1, ProbeBehaviour::withStatus(404));
        // Each address is stored with blanks, a tab or a newline around it; the chosen line and
        // the addresses in the report must come out without them.
        storeLines({" " + q(line(0)) + " ", "\t" + q(line(1)) + "\n", "  " + q(line(2)) + "  "});

        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        QVERIFY(run->succeeded);
        QCOMPARE(AppGlobal::currentLine, q(line(2)));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->log().entriesFor(kReport).size(), size_t(1), 5000);
        const Json sent = m_server->log().entriesFor(kReport)[0];
        QCOMPARE(sent["line"], Json(2));
        // The two losers are reported differently: 204 keeps its status, while 404 is given as 0,
        // like a line that did not answer.
        QCOMPARE(sent["params"]["list"], report({{line(0), 204}, {line(1), 0}}));
    }

    // Both stored lines lose, so the choice falls to the address in the backup list, which is
    // trimmed like a stored one. The report goes out over that backup line and still names both
    // losers.
    void theTrimmedBackupLineWinsWhenNoCandidateDoes() {
        m_server->setProbe(0, ProbeBehaviour::withStatus(404));
        m_server->setProbe(1, ProbeBehaviour::withStatus(204));
        m_server->setBackupListText(" " + line(3) + "\n");
        storeLines({q(line(0)), q(line(1))});
        qputenv("ORVANE_BACKUP_LIST_URL", QByteArray::fromStdString(m_server->backupListUrl()));

        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        QVERIFY(run->succeeded);
        QCOMPARE(AppGlobal::currentLine, q(line(3)));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->log().entriesFor(kReport).size(), size_t(1), 5000);
        const Json sent = m_server->log().entriesFor(kReport)[0];
        QCOMPARE(sent["line"], Json(3));
        QCOMPARE(sent["params"]["list"], report({{line(0), 0}, {line(1), 204}}));
    }

    void failsWhenNothingWorks_data() {
        QTest::addColumn<bool>("backupAnswers404");
        QTest::newRow("empty backup list") << false;
        QTest::newRow("backup line fails") << true;
    }

    void failsWhenNothingWorks() {
        QFETCH(bool, backupAnswers404);
        m_server->setProbe(0, ProbeBehaviour::withStatus(404));
        m_server->setProbe(3, ProbeBehaviour::withStatus(404));
        if (backupAnswers404)
            m_server->setBackupListText(line(3));
        storeLines({q(line(0))});
        useBackupList();

        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        QVERIFY(run->failed);
        QCOMPARE(AppGlobal::currentLine, QStringLiteral("previous"));
        QCOMPARE(m_server->log().entriesFor(kProbe).size(), size_t(backupAnswers404 ? 2 : 1));
        // Something that must not happen cannot be awaited, so a stray report gets 200 ms to show
        // itself.
        QTest::qWait(200);
        QVERIFY(m_server->log().entriesFor(kReport).empty());
    }

    void oversizeBackupListIsRefused_data() {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length announced") << false;
        QTest::newRow("length found as it arrives") << true;
    }

    void oversizeBackupListIsRefused() {
        QFETCH(bool, chunked);
        m_server->setProbe(0, ProbeBehaviour::withStatus(404));
        std::string list = line(3) + "\n";
        list.resize(LineSelection::kMaxBodyBytes + 1, ' ');
        m_server->putFile("/big-line.txt", list, "text/plain",
                          chunked ? StandinServer::Delivery::Chunked
                                  : StandinServer::Delivery::Whole);
        storeLines({q(line(0))});
        QVERIFY(m_box->putText(QStringLiteral("github_url"),
                               q(m_server->filesUrl() + "/big-line.txt")));

        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        QVERIFY(run->failed);
        // The line in the refused list was never tried.
        for (const Json& probe : m_server->log().entriesFor(kProbe))
            QCOMPARE(probe["line"], Json(0));
    }

    // A status of 200 is not enough: a probe whose body is one byte over the limit loses, and with
    // no other line to try the selection fails after that single probe.
    void oversizeProbeAnswerDoesNotCount() {
        Fault oversize = Fault::oversize(LineSelection::kMaxBodyBytes + 1);
        m_server->faults().set(kProbe, oversize);
        storeLines({q(line(0))});
        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        m_server->faults().clearAll();
        // Answered 200, but with more than a probe answer may hold.
        QVERIFY(run->failed);
        QCOMPARE(m_server->log().entriesFor(kProbe).size(), size_t(1));
    }

    void noConnectionFailsBeforeAnythingIsSent() {
        LineSelection::setConnectivitySource(
            [] { return LineSelection::Connectivity::Disconnected; });
        storeLines({q(line(0))});
        useBackupList();
        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 2000);
        QVERIFY(run->failed);
        QTest::qWait(200);
        // The whole log is empty, so neither the backup list nor a probe was asked for.
        QVERIFY(m_server->log().entries().empty());
        QCOMPARE(AppGlobal::currentLine, QStringLiteral("previous"));
    }

    void withoutAStoredListTheBuiltInLinesAreProbed_data() {
        QTest::addColumn<bool>("storeEmptyList");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("empty list stored") << true;
    }

    // An empty stored list must count the same as none: both rows leave the choice to the built-in
    // lines, given here through ORVANE_LINES.
    void withoutAStoredListTheBuiltInLinesAreProbed() {
        QFETCH(bool, storeEmptyList);
        if (storeEmptyList)
            storeLines({});
        qputenv("ORVANE_LINES", QByteArray::fromStdString(line(4)));
        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        QVERIFY(run->succeeded);
        QCOMPARE(AppGlobal::currentLine, q(line(4)));
    }

    // A line without TLS would carry the token and the enciphered form in the clear: wherever it
    // comes from it is refused, said so in the log, and never asked, though it would answer 200.
    void plainHttpLinesAreRefused_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("stored list") << QStringLiteral("the stored list");
        QTest::newRow("built-in lines") << QStringLiteral("the built-in lines");
        QTest::newRow("backup list") << QStringLiteral("the backup list");
    }
    void plainHttpLinesAreRefused() {
        QFETCH(QString, source);
        // A server without TLS that answers 200 to whatever it receives. If the refused line were
        // asked after all, it would win, and the connection would be counted.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&plain, &QTcpServer::newConnection, &plain, [&] {
            while (QTcpSocket* socket = plain.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                });
            }
        });
        const QString http = QStringLiteral("http://127.0.0.1:%1/api.php").arg(plain.serverPort());
        // Must be set before the selection runs. It also acts as a check: the test fails if this
        // exact warning does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("line refused, not an https address, from "
                                                       "%1 : %2")
                                            .arg(source, http)));
        const bool backup = source == QLatin1String("the backup list");
        if (source == QLatin1String("the stored list")) {
            storeLines({http, q(line(0))});
        } else if (source == QLatin1String("the built-in lines")) {
            qputenv("ORVANE_LINES", (http + u',' + q(line(0))).toUtf8());
        } else {
            m_server->setProbe(0, ProbeBehaviour::withStatus(404));
            storeLines({q(line(0))});
            m_server->setBackupListText(http.toStdString() + "\n");
            useBackupList();
        }

        QObject page;
        auto run = select(&page);
        QTRY_COMPARE_WITH_TIMEOUT(run->calls, 1, 8000);
        if (backup) {
            QVERIFY(run->failed);
            QCOMPARE(AppGlobal::currentLine, QStringLiteral("previous"));
        } else {
            QVERIFY(run->succeeded);
            QCOMPARE(AppGlobal::currentLine, q(line(0)));
        }
        QCOMPARE(m_server->log().entriesFor(kProbe).size(), size_t(1));
        // Nothing is sent over the refused line later either.
        AppGlobal::currentLine = http;
        // Read on a reply worker.
        auto failed = std::make_shared<std::atomic<bool>>(false);
        // Setting the global directly goes around the selection, so this checks that the API
        // client itself turns the address down and reports an empty reply.
        NetworkHttp::postRead(QStringLiteral("/api/home/config"), Json::object(), &page,
                              [failed](std::optional<Json> reply) -> NetworkHttp::Delivery {
                                  *failed = !reply.has_value();
                                  // An empty delivery: there is nothing left to do after the
                                  // reading.
                                  return {};
                              });
        QTRY_VERIFY(*failed);
        // Covers the whole test, the selection as well as the later call.
        QCOMPARE(connections, 0);
    }

    // The context is gone before the event loop has run. The selection still finishes and sets the
    // global line, which shows that it ran to its end; just the callbacks are dropped.
    void noOutcomeReachesAGoneContext() {
        storeLines({q(line(0))});
        auto page = std::make_unique<QObject>();
        auto run = select(page.get());
        page.reset();
        QTRY_COMPARE_WITH_TIMEOUT(AppGlobal::currentLine, q(line(0)), 8000);
        QTest::qWait(100);
        QCOMPARE(run->calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestLineSelection)
#include "test_line_selection.moc"
