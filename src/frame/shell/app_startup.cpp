/*
 * Brings the program up in a fixed order and then hands control to the event loop. run sets the
 * language and the tap rule, calls _initData, and only when that succeeds creates the store and
 * the window. _initData fills the AppGlobal fields that the rest of the program reads, stopping at
 * the first step that fails and passing its reason back for reportFailure. What earlier steps
 * opened or set stays as it is after such a failure, since the process is about to end.
 */
#include "shell/app_startup.h"

#include "api/home_api.h"
#include "net/enc_decrypt.h"
#include "net/network_http.h"
#include "overlays/dialogs.h"
#include "overlays/toasts.h"
#include "platform/platform.h"
#include "routing/go_routers.h"
#include "routing/go_split_routers.h"
#include "shell/vexa_page.h"
#include "store/base_store.h"
#include "store/box_keys.h"
#include "store/kv_box.h"
#include "store/vexa_token.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_platform.h"
#include "util/worker_pool.h"
#include "widgets/tap_rule.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "vexa.frame.startup")

namespace {

// A box too large to be walked whole at open is walked on a worker once the start is over, so
// that its reading of the disk does not compete with the first screen's.
constexpr int kDeferredCheckMs = 5000;
constexpr int kImageBoxPageCacheKiB = 128;

// The path is copied into the timer and the job, so neither touches the KvBox from another thread.
// The pool is looked up when the timer fires, not now, because it may be closing by then. The
// closing function also goes to checkFile, and a damaged file is only logged here.
void checkLater(const KvBox* box) {
    if (!box || !box->wholeCheckDeferred())
        return;
    QTimer::singleShot(kDeferredCheckMs, qApp, [path = box->path()] {
        QThreadPool* pool = WorkerPool::instance();
        if (!pool || WorkerPool::closing())
            return;
        pool->start([path] {
            QString why;
            if (KvBox::checkFile(path, &WorkerPool::closing, &why) == KvBox::Check::Damaged)
                qCWarning(lcStartup) << "the box" << path << "is damaged (" << why
                                     << "); it is recovered at the next start";
        });
    });
}

// On success the box is handed out as a raw pointer that nothing here deletes; on failure the
// caller's pointer is left untouched. A null error is allowed and merely loses the reason.
bool openBox(const QString& dir, const QString& name, KvBox::OnCorrupt onCorrupt, KvBox** box,
             QString* error) {
    QString reason;
    std::unique_ptr<KvBox> opened = KvBox::open(dir, name, onCorrupt, &reason);
    if (!opened) {
        if (error)
            *error = QStringLiteral("cannot open the box %1 in %2: %3").arg(name, dir, reason);
        return false;
    }
    // The boxes stay open for the whole run.
    *box = opened.release();
    return true;
}

} // namespace

bool AppStartup::_initData(const StartupOptions& options, QString* error) {
    QString dir = options.documentsDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot use the documents folder \"%1\"").arg(dir);
        return false;
    }
    // A damaged settings file is kept aside for inspection; a damaged image cache is only a cache.
    if (!openBox(dir, QStringLiteral("vexabox"), KvBox::OnCorrupt::MoveAside,
                 &AppGlobal::settingsBox, error))
        return false;
    if (!openBox(dir, QStringLiteral("vexabox_ImageCache"), KvBox::OnCorrupt::RebuildEmpty,
                 &AppGlobal::imageCacheBox, error))
        return false;
    // The pictures themselves go through the pipeline's own connection.
    AppGlobal::imageCacheBox->limitPageCache(kImageBoxPageCacheKiB);

    // The pool starts before the deferred checks are planned, as they run on it. If it cannot
    // start, start-up ends here and no check is scheduled.
    if (!WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()), error))
        return false;
    checkLater(AppGlobal::settingsBox);
    checkLater(AppGlobal::imageCacheBox);

    // Without a stored token the value is an empty string, which is not a start-up failure.
    AppGlobal::userToken = VexaToken::read(AppGlobal::settingsBox).value_or(QString());

    // This identity stands only until the package name and version are read; the later assignment
    // replaces it as a whole, so entries such as via and language do not carry over.
    AppGlobal::appinfo =
        webIdentity(AppGlobal::settingsBox, Utils::randomId(), QDateTime::currentMSecsSinceEpoch());
    const std::optional<Platform::PackageInfo> package = Platform::packageInfo();
    if (!package) {
        if (error)
            *error = QStringLiteral("cannot read the program's package name and version");
        return false;
    }
    // The desktop build always takes the Windows identity.
    AppGlobal::appinfo = windowsIdentity(Platform::machineId(), package->name, package->version);

    QString textError;
    // Any value other than the built-in resource name is taken as the path of a file.
    const bool loaded = options.textTable == QLatin1String(Utils::kTextTableResource)
                            ? Utils::loadJSON(&textError)
                            : Utils::loadJSONFile(options.textTable, &textError);
    if (!loaded) {
        if (error)
            *error = QStringLiteral("cannot load the interface texts: %1").arg(textError);
        return false;
    }

    // Comes last, so the tree is made only when every step that can fail has passed. The first
    // screen is handed over as a function, so no widget is created yet.
    AppGlobal::appRouter = GoRouters::init(&VEXAPage::firstScreen);
    return true;
}

// A stored oauth_id wins. Otherwise one is derived from the random id and the time: "ab" and
// 1700000000000 give the MD5 of "ab_1700000000000". It is not written back to the settings here,
// so other inputs give another id on the next call. Null settings count as nothing stored.
AppInfo AppStartup::webIdentity(const KvBox* settings, const QString& randomId, qint64 nowMs) {
    QString oauthId;
    if (settings)
        oauthId = BoxKeys::oauthId.read(*settings).value_or(QString());
    if (oauthId.isEmpty())
        oauthId = EncDecrypt::md5(randomId + u'_' + QString::number(nowMs));
    return {{QStringLiteral("oauth_id"), oauthId},
            {QStringLiteral("bundleId"), QStringLiteral("com.pwa.vexa")},
            {QStringLiteral("version"), QStringLiteral("1.4.0")},
            {QStringLiteral("oauth_type"), QStringLiteral("web")},
            {QStringLiteral("language"), QStringLiteral("zh")},
            {QStringLiteral("via"), QStringLiteral("pwa")}};
}

// The id depends on the machine id alone, so it stays the same from run to run as long as that
// does.
AppInfo AppStartup::windowsIdentity(const std::string& machineId, const std::string& packageName,
                                    const std::string& packageVersion) {
    return {{QStringLiteral("oauth_id"), EncDecrypt::md5(QString::fromStdString(machineId))},
            {QStringLiteral("bundleId"), QString::fromStdString(packageName)},
            {QStringLiteral("version"),
             QString::fromStdString(Platform::versionWithoutBuild(packageVersion))},
            {QStringLiteral("oauth_type"), QStringLiteral("windows")}};
}

void AppStartup::_initPCSize(QWidget* window) {
    const QSize size(kWindowWidth, kWindowHeight);
    window->setMinimumSize(size);
    window->resize(size);
    // Centres within the available area, which leaves out task bars and docks: on one 1920 wide
    // starting at 0, the left edge lands at 960 - 569 = 391. Without a screen the window keeps its
    // size and the system places it. Showing comes last, so the window does not appear first and
    // jump afterwards.
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size,
                                                screen->availableGeometry()));
    window->setWindowTitle(QStringLiteral("Orvane"));
    window->show();
}

// Runs before any widget is made, so that the failure box speaks Chinese too. A missing Qt
// translation is tolerated: the translator is dropped and start-up goes on.
void AppStartup::installLocale(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;

    // Simplified Chinese glyphs, not whichever CJK face the system happens to prefer.
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(family)) {
        // Starts from the current application font, so size and weight are kept and only the
        // family changes.
        QFont font = QApplication::font();
        font.setFamilies({family});
        QApplication::setFont(font);
    }
}

// Standard error is written and flushed first, because the message box blocks until it is
// dismissed.
void AppStartup::reportFailure(const QString& reason, bool messageBox) {
    const QByteArray line = QStringLiteral("orvane: start-up failed: %1\n").arg(reason).toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    if (messageBox)
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"),
                              QStringLiteral("Orvane 无法启动。\n\n%1").arg(reason));
}

int AppStartup::run(QApplication& app, const StartupOptions& options) {
    installLocale(app);
    // A double click is one tap, in every window of the program.
    TapRule::install();
    QString error;
    if (!_initData(options, &error)) {
        reportFailure(error);
        return 1;
    }
    // The store exists before the first screen asks for it.
    BaseStore::instance();
    // The window deletes itself when closed, so it is created on the heap and nothing here deletes
    // it.
    auto* root = new VEXAPage;
    root->setAttribute(Qt::WA_DeleteOnClose);
    _initPCSize(root);
    Utils::setStatusBar();
    return app.exec();
}
