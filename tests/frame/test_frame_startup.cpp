/*
 * Checks program start-up in two ways: some tests call AppStartup's steps directly in the test
 * process, while others launch this same executable again and let it go through AppStartup::run as
 * a whole. main chooses the role from the environment, so a process given a documents folder acts
 * as the child and runs no tests. The child reports back through its exit code, standard error and
 * the "box:" lines it prints. The in-process tests share application-wide state such as the
 * default locale, AppGlobal and the worker pool, so what one of them sets up is still there for
 * the next.
 */
#include "net/enc_decrypt.h"
#include "platform/platform.h"
#include "routing/go_routers.h"
#include "shell/app_startup.h"
#include "shell/vexa_page.h"
#include "store/kv_box.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

// The table variable is optional. The documents one is also the switch that turns a process into
// the child, so it must be set for each child start.
constexpr char kChildTable[] = "ORVANE_TEST_STARTUP_TABLE";
constexpr char kChildDocuments[] = "ORVANE_TEST_STARTUP_DOCUMENTS";

// The child process: runs the program's start with what the parent gave it, and answers the
// failure's message box itself, writing its text on standard output.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    // A modal message box spins its own event loop, in which this timer still fires. That lets the
    // box be answered without a user; otherwise the child would sit in it.
    QTimer boxWatcher;
    QObject::connect(&boxWatcher, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // An accepted box is hidden, so the visibility test keeps a box that still exists from
            // being reported on a later tick.
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                std::printf("box: %s\n", box->text().toUtf8().constData());
                std::fflush(stdout);
                box->accept();
            }
        }
    });
    boxWatcher.start(50);
    // Start-up succeeded when the window is up: leave with a code of our own.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(42); });
    StartupOptions options;
    options.documentsDir = qEnvironmentVariable(kChildDocuments);
    // Without the variable, options.textTable keeps its default, which is how the successful start
    // is run.
    if (qEnvironmentVariableIsSet(kChildTable))
        options.textTable = qEnvironmentVariable(kChildTable);
    return AppStartup::run(app, options);
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds each test the rows of the slot
// with the same name plus _data.
class TestFrameStartup : public QObject {
    Q_OBJECT

private slots:
    void workerCount_data();
    void workerCount();
    void webIdentity();
    void chineseWhateverTheSystemSays();
    void startupOrder();
    void window();
    void failures_data();
    void failures();
    void goodStartRunsTheWindow();

private:
    // A member rather than a local of startupOrder, because the boxes opened there stay reachable
    // through AppGlobal after that test returns.
    QTemporaryDir m_dir;
};

// One processor is left free, but there is at least one worker: 8 gives 7 and 2 gives 1, while 1
// and 0 are raised to 1.
void TestFrameStartup::workerCount_data() {
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("workers");
    QTest::newRow("unknown") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 1;
    QTest::newRow("eight") << 8 << 7;
}

void TestFrameStartup::workerCount() {
    QFETCH(int, processors);
    QFETCH(int, workers);
    QCOMPARE(WorkerPool::workerCount(processors), workers);
}

void TestFrameStartup::webIdentity() {
    QTemporaryDir dir;
    auto box = KvBox::open(dir.path(), QStringLiteral("vexabox"), KvBox::OnCorrupt::RebuildEmpty);
    QVERIFY(box);
    const AppInfo generated = AppStartup::webIdentity(box.get(), QStringLiteral("abc"), 1700);
    QStringList keys;
    for (const auto& [key, value] : generated)
        keys << key;
    // Order counts as well as content: the checks below pick entries by position, 0 for oauth_id
    // and 3 for oauth_type.
    QCOMPARE(keys,
             (QStringList{"oauth_id", "bundleId", "version", "oauth_type", "language", "via"}));
    QCOMPARE(generated.at(0).second, EncDecrypt::md5(QStringLiteral("abc_1700")));
    QCOMPARE(generated.at(3).second, QStringLiteral("web"));
    // The second call repeats the same arguments, so only the stored id can change the result: it
    // takes precedence over the MD5 of "abc_1700".
    QVERIFY(box->putText(QStringLiteral("oauth_id"), QStringLiteral("stored-id")));
    QCOMPARE(AppStartup::webIdentity(box.get(), QStringLiteral("abc"), 1700).at(0).second,
             QStringLiteral("stored-id"));
}

void TestFrameStartup::chineseWhateverTheSystemSays() {
    // Starts from a non-Chinese default, so the checks cannot pass merely because the machine is
    // already set to Chinese.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppStartup::installLocale(*qApp);
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().territory(), QLocale::China);
    // The toolkit's own texts, as its standard buttons show them.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    // The font is checked only where it is installed; elsewhere the test passes without it.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        QCOMPARE(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK SC"));
}

void TestFrameStartup::startupOrder() {
    QVERIFY(m_dir.isValid());
    const QString documents = m_dir.filePath(QStringLiteral("Documents"));
    {
        // A token left by an earlier run.
        QVERIFY(QDir().mkpath(documents));
        // The enclosing block releases this box before _initData works in the same folder, so the
        // token expected below has to come from what was stored.
        auto earlier =
            KvBox::open(documents, QStringLiteral("vexabox"), KvBox::OnCorrupt::RebuildEmpty);
        QVERIFY(earlier && VexaToken::write(earlier.get(), QStringLiteral("tok-1")));
    }
    QString error;
    QVERIFY2(AppStartup::_initData({.documentsDir = documents}, &error), qPrintable(error));

    QVERIFY(AppGlobal::settingsBox && AppGlobal::imageCacheBox);
    QVERIFY(QFileInfo(AppGlobal::imageCacheBox->path()).absolutePath() == QDir(documents).path());
    QCOMPARE(AppGlobal::userToken, QStringLiteral("tok-1"));

    QStringList keys;
    for (const auto& [key, value] : AppGlobal::appinfo)
        keys << key;
    // Unlike the web identity, this list has no language or via, which makes oauth_type the last
    // entry; the check through last() below relies on that.
    QCOMPARE(keys, (QStringList{"oauth_id", "bundleId", "version", "oauth_type"}));
    QCOMPARE(AppGlobal::appinfoValue(QStringLiteral("oauth_id")),
             EncDecrypt::md5(QString::fromUtf8(QSysInfo::machineUniqueId())));
    const auto package = Platform::packageInfo();
    QVERIFY(package);
    QCOMPARE(AppGlobal::appinfoValue(QStringLiteral("bundleId")),
             QString::fromStdString(package->name));
    QCOMPARE(AppGlobal::appinfoValue(QStringLiteral("version")),
             QString::fromStdString(package->version));
    QCOMPARE(AppGlobal::appinfo.last().second, QStringLiteral("windows"));

    QVERIFY(WorkerPool::instance());
    QCOMPARE(WorkerPool::instance()->maxThreadCount(),
             WorkerPool::workerCount(QThread::idealThreadCount()));
    // Start-up work may still be running in the pool, so this polls until the pool is idle instead
    // of comparing once.
    QTRY_COMPARE(WorkerPool::instance()->activeThreadCount(), 0);
    QVERIFY(Utils::txt(QStringLiteral("apbt")) != Utils::unknownText());
    QVERIFY(qobject_cast<GoRouters*>(AppGlobal::appRouter));
}

void TestFrameStartup::window() {
    VEXAPage root;
    AppStartup::_initPCSize(&root);
    // A precondition on the machine: the fixed width of 1138 must fit the available screen area.
    QVERIFY(root.screen()->availableGeometry().width() >= 1138);
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QCOMPARE(root.size(), QSize(1138, 761));
    QCOMPARE(root.minimumSize(), QSize(1138, 761));
    QCOMPARE(root.windowTitle(), QStringLiteral("Orvane"));
    const QRect screen = root.screen()->availableGeometry();
    // Centres are computed in whole pixels, so rounding may move them apart by one.
    QVERIFY(qAbs(root.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(root.geometry().center().y() - screen.center().y()) <= 1);
    // 800 by 500 is below the minimum in both directions, so the window must stay at 1138 by 761.
    root.resize(800, 500);
    QTest::qWait(20);
    QCOMPARE(root.size(), QSize(1138, 761));
}

void TestFrameStartup::failures_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("documentsIsAFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("{ not json") << false << "interface texts";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << false << "interface texts";
    // The bytes FF and FE never occur in valid UTF-8, though the text around them is well-formed
    // JSON.
    QTest::newRow("not UTF-8") << QByteArray("{\"a\": \"\xff\xfe\"}") << false << "interface texts";
    // The table is a valid empty object here, so the failure has to come from the documents path,
    // which points at a regular file.
    QTest::newRow("no documents folder") << QByteArray("{}") << true << "documents";
}

void TestFrameStartup::failures() {
    QFETCH(QByteArray, table);
    QFETCH(bool, documentsIsAFile);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString tablePath = dir.filePath(QStringLiteral("ext.json"));
    QFile file(tablePath);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(table) == table.size());
    // Closing flushes the table to disk before the child reads it.
    file.close();
    const QString documents = documentsIsAFile ? tablePath : dir.filePath(QStringLiteral("docs"));

    QProcess child;
    // Extends the inherited environment instead of replacing it, so the child keeps the settings
    // it needs to load libraries and reach the display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildTable), tablePath);
    env.insert(QString::fromLatin1(kChildDocuments), documents);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // The limit is well above the child's own 3 second timer, so reaching it means the child hung
    // or did not start.
    QVERIFY(child.waitForFinished(20000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("orvane: start-up failed")), qPrintable(err));
    QVERIFY2(err.contains(reason), qPrintable(err));
    QVERIFY2(out.contains(QStringLiteral("box: Orvane 无法启动")), qPrintable(out));
    QVERIFY2(out.contains(reason), qPrintable(out));
}

// Only the documents folder is passed. Exit code 42 shows that the event loop was still running
// when the child's timer fired, and the folder, absent beforehand, must have been created.
void TestFrameStartup::goodStartRunsTheWindow() {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDocuments), dir.filePath(QStringLiteral("docs")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 42);
    QVERIFY(!QString::fromUtf8(child.readAllStandardOutput()).contains(QStringLiteral("box:")));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("docs"))));
}

int main(int argc, char** argv) {
    // Decided before any application object exists, because a process may hold only one
    // QApplication and runChild builds its own.
    if (qEnvironmentVariableIsSet(kChildDocuments))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestFrameStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_frame_startup.moc"
