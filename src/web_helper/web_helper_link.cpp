#include "web_helper_link.h"

#include "web_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcWebLink, "vexa.frame.web")

// Starting the engine takes about a second here; a helper silent for this long is taken as
// failed.
constexpr int kStartTimeoutMs = 20000;
// How long an ended helper may take to quit by itself before it is killed.
constexpr int kQuitGraceMs = 3000;

QPointer<WebHelperLink> g_link;

// The helper and the engine's processes it starts end with the client, however the client ends
// (a crash or a kill included), not only when their link closes.
void tieToClient(QProcess* process) {
#ifdef Q_OS_WIN
    // A job that kills its processes when its last handle closes, which the system does when
    // the client ends; the engine's processes join their helper's job.
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                         sizeof limits)) {
                CloseHandle(made);
                made = nullptr;
            }
        }
        return made;
    }();
    // Joined as soon as it runs, long before it starts the engine (only once it has connected
    // and been asked for a page).
    QObject::connect(process, &QProcess::started, process, [process] {
        if (!job)
            return;
        HANDLE handle =
            OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process->processId()));
        if (handle) {
            AssignProcessToJobObject(job, handle);
            CloseHandle(handle);
        }
    });
#elif defined(Q_OS_LINUX)
    // The system kills the helper when the client ends; a client that ended before the helper
    // asked for that is seen at once.
    const pid_t client = getpid();
    process->setChildProcessModifier([client] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != client)
            _exit(1);
    });
#else
    Q_UNUSED(process)
#endif
}

QCborMap message(const char* op, int page) {
    QCborMap m;
    m.insert(QStringLiteral("op"), QString::fromLatin1(op));
    m.insert(QStringLiteral("page"), page);
    return m;
}

} // namespace

WebHelperLink& WebHelperLink::shared() {
    if (!g_link)
        g_link = new WebHelperLink(QCoreApplication::instance());
    return *g_link;
}

WebHelperLink::WebHelperLink(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WebHelperLink::shutDown);
}

WebHelperLink::~WebHelperLink() {
    shutDown();
}

void WebHelperLink::shutDown() {
    for (const QPointer<WebPageLink>& page : std::as_const(m_pages)) {
        if (page)
            page->m_link = nullptr;
    }
    m_pages.clear();
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->close();
    }
    if (QProcess* process = std::exchange(m_process, nullptr)) {
        // At exit the helper sees its link close and quits; one that does not is killed.
        process->disconnect(this);
        if (!process->waitForFinished(kQuitGraceMs)) {
            process->kill();
            process->waitForFinished(1000);
        }
        delete process;
    }
}

QString WebHelperLink::helperPath() {
#ifdef VEXA_TEST_SWITCHES
    // Tests name the helper they built; a released client only starts the one beside it.
    const QString set = qEnvironmentVariable("ORVANE_WEB_HELPER");
    if (!set.isEmpty())
        return set;
#endif
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("orvane-web.exe");
#else
    const QString name = QStringLiteral("orvane-web");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

qint64 WebHelperLink::helperPid() const {
    return m_process ? m_process->processId() : 0;
}

WebPageLink* WebHelperLink::open(const QUrl& url, QObject* parent) {
    const int id = m_nextPage++;
    auto* page = new WebPageLink(this, id, parent);
    m_pages.insert(id, page);
    if (!m_process)
        start();
    QCborMap m = message(WebMessage::kOpen, id);
    m.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
    send(m);
    return page;
}

void WebHelperLink::start() {
    m_pending.clear();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name =
        QStringLiteral("orvane-web-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    if (!m_server->listen(name)) {
        fail(QStringLiteral("cannot listen: ") + m_server->errorString());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WebHelperLink::onConnection);

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    tieToClient(m_process);
#if defined(__SANITIZE_ADDRESS__)
    // In the sanitizer build the helper is instrumented too, but the engine it runs (Chromium) is
    // not: its leaks at exit and its sized deletes are not this program's faults.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0:new_delete_type_mismatch=0"));
    m_process->setProcessEnvironment(environment);
#endif
    QProcess* process = m_process;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process == m_process && error == QProcess::FailedToStart)
            fail(QStringLiteral("the helper did not start"));
    });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus st) {
        if (process == m_process) {
            fail(st == QProcess::CrashExit ? QStringLiteral("the helper crashed")
                                           : QStringLiteral("the helper quit (%1)").arg(code));
        } else {
            process->deleteLater();
        }
        emit helperEnded();
    });
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("the helper did not connect")); });
    m_startTimer->start(kStartTimeoutMs);
    qCDebug(lcWebLink) << "starting the web helper";
    m_process->start(helperPath(), {QStringLiteral("--server"), m_server->fullServerName(),
                                    QStringLiteral("--parent"),
                                    QString::number(QCoreApplication::applicationPid())});
}

void WebHelperLink::onConnection() {
    if (!m_server)
        return;
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket || m_channel)
        return;
    // One helper, one connection: nothing else may reach this name afterwards.
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
    if (m_startTimer) {
        m_startTimer->deleteLater();
        m_startTimer = nullptr;
    }
    m_channel = new WebChannel(socket, this);
    connect(m_channel, &WebChannel::received, this, &WebHelperLink::onMessage);
    connect(m_channel, &WebChannel::closed, this, [this] {
        if (m_channel && m_process)
            fail(QStringLiteral("the helper closed its link"));
    });
    const QList<QCborMap> pending = std::exchange(m_pending, {});
    for (const QCborMap& m : pending)
        m_channel->send(m);
}

void WebHelperLink::send(const QCborMap& m) {
    if (m_channel)
        m_channel->send(m);
    else if (m_process)
        m_pending.append(m);
}

void WebHelperLink::onMessage(const QCborMap& m) {
    const QString op = m.value(QStringLiteral("op")).toString();
    if (op == QLatin1String(WebMessage::kOpened)) {
        emit desktopOpenRequested(QUrl(m.value(QStringLiteral("url")).toString()));
        return;
    }
    WebPageLink* page = m_pages.value(int(m.value(QStringLiteral("page")).toInteger()));
    if (!page)
        return;
    if (op == QLatin1String(WebMessage::kWindow)) {
        emit page->windowReady(quintptr(m.value(QStringLiteral("id")).toInteger()));
    } else if (op == QLatin1String(WebMessage::kLoaded)) {
        page->m_url = QUrl(m.value(QStringLiteral("url")).toString());
        ++page->m_loads;
        emit page->loaded(m.value(QStringLiteral("ok")).toBool(), page->m_url,
                          m.value(QStringLiteral("title")).toString());
    } else if (op == QLatin1String(WebMessage::kResult)) {
        emit page->scriptResult(m.value(QStringLiteral("value")).toString());
    }
}

void WebHelperLink::detach(int page) {
    if (!m_pages.remove(page))
        return;
    send(message(WebMessage::kClose, page));
    if (m_pages.isEmpty())
        stop();
}

void WebHelperLink::stop() {
    // The helper quits when its link closes; one that lingers is killed.
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->close();
        m_channel->deleteLater();
        m_channel = nullptr;
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_startTimer) {
        m_startTimer->deleteLater();
        m_startTimer = nullptr;
    }
    m_pending.clear();
    if (QProcess* process = std::exchange(m_process, nullptr)) {
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
        } else {
            QTimer::singleShot(kQuitGraceMs, process, [process] {
                if (process->state() != QProcess::NotRunning)
                    process->kill();
            });
        }
    }
}

void WebHelperLink::fail(const QString& why) {
    qCWarning(lcWebLink) << "web helper failed:" << why;
    const QHash<int, QPointer<WebPageLink>> pages = std::exchange(m_pages, {});
    stop();
    for (const QPointer<WebPageLink>& page : pages) {
        if (page)
            page->markFailed();
    }
}

WebPageLink::WebPageLink(WebHelperLink* link, int id, QObject* parent)
    : QObject(parent), m_link(link), m_id(id) {}

WebPageLink::~WebPageLink() {
    if (m_link)
        m_link->detach(m_id);
}

void WebPageLink::markFailed() {
    if (m_failed)
        return;
    m_failed = true;
    m_link = nullptr;
    // Queued, so that a page that fails while it is being opened reaches its owner's handler.
    QMetaObject::invokeMethod(
        this, [this] { emit failed(); }, Qt::QueuedConnection);
}

void WebPageLink::show(const QSize& size) {
    if (!m_link)
        return;
    QCborMap m = message(WebMessage::kShow, m_id);
    m.insert(QStringLiteral("width"), size.width());
    m.insert(QStringLiteral("height"), size.height());
    m_link->send(m);
}

void WebPageLink::resize(const QSize& size) {
    if (!m_link)
        return;
    QCborMap m = message(WebMessage::kResize, m_id);
    m.insert(QStringLiteral("width"), size.width());
    m.insert(QStringLiteral("height"), size.height());
    m_link->send(m);
}

void WebPageLink::runScript(const QString& source) {
    if (!m_link)
        return;
    QCborMap m = message(WebMessage::kScript, m_id);
    m.insert(QStringLiteral("source"), source);
    m_link->send(m);
}
