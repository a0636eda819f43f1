// Random use of the whole program: it starts as a user starts it (the program's pages and start-up)
// against the stand-in, logs the demo user in through the login page, and then sends, from a
// seed, a fixed number of random taps, double clicks, right clicks, drags, drops of text and
// files, wheels, keys (Esc, Enter, Alt+Left, Tab), typed and pasted text (Chinese, emoji, markup,
// addresses) and maximisings of the window and back to it. It fails on a crash, on a sanitizer
// report (which ends the program), on an interface thread that answers nothing for longer than
// 2 s (printing where it is held) and on a resident memory past its limit (1 GB unless told);
// then it prints the seed and the last actions, so that the run can be replayed:
//   random_use [--seed N | --seed commit] [--actions N] [--minutes M] [--max-resident-mb MB]
//              [--verbose]
// "--seed commit" takes the seed from the source tree's commit (printed with it), so that every
// commit walks its own path and a failure replays with the seed printed.
// With --minutes the run ends after M minutes of actions (or the actions, when given, first).
// Exit codes: 0 done, 2 no start, 3 the interface thread was held, 4 the login never succeeded,
// 5 a crash (signal), 6 the resident memory passed its limit.
#include "inputs/file_picker.h"
#include "net_test_support.h"
#include "program_wiring.h"
#include "shell/app_startup.h"
#include "store/base_store.h"
#include "util/utils_hooks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

constexpr int kHeldLimitMs = 2000;
constexpr int kLastShown = 25;

// What a failure prints: the seed and the last actions, kept ready as one text so that a signal
// handler can write it as it stands.
struct Trail {
    std::mutex mutex;
    std::deque<std::string> last;
    char text[16384] = {0};
    std::atomic<size_t> length{0};
    unsigned long long seed = 0;
    int actions = 0;
    double minutes = 0;

    // reached: the actions sent so far, the number a replay needs.
    void add(const std::string& action, int reached) {
        std::lock_guard lock(mutex);
        last.push_back(action);
        while (last.size() > size_t(kLastShown))
            last.pop_front();
        char run[64];
        if (minutes > 0)
            std::snprintf(run, sizeof run, "%g minutes of actions", minutes);
        else
            std::snprintf(run, sizeof run, "%d actions", actions);
        std::string all = "random use: seed " + std::to_string(seed) + ", " + std::string(run) +
                          "; replay with --seed " + std::to_string(seed) + " --actions " +
                          std::to_string(std::max(reached, 1)) + "\nlast actions:\n";
        for (const std::string& line : last)
            all += "  " + line + "\n";
        const size_t n = std::min(all.size(), sizeof text - 1);
        std::memcpy(text, all.data(), n);
        text[n] = 0;
        length = n;
    }
};

Trail g_trail;

void writeTrail() {
    const size_t n = g_trail.length.load();
    if (n > 0) {
        ssize_t written = ::write(STDERR_FILENO, g_trail.text, n);
        (void)written;
    }
}

void onCrash(int sig) {
    static const char head[] = "\nrandom use: the program crashed\n";
    ssize_t written = ::write(STDERR_FILENO, head, sizeof head - 1);
    (void)written;
    writeTrail();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Holds the time of the interface thread's last answer; a thread of its own reads it.
std::atomic<long long> g_beat{0};
std::atomic<bool> g_watching{true};
// Set by the first answer: the start-up before the event loop runs is not watched.
std::atomic<bool> g_looping{false};

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The interface thread, and the signal that makes it print where it is held.
pthread_t g_interfaceThread;
constexpr int kStackSignal = SIGUSR2;
std::atomic<bool> g_stackPrinted{false};

void printStack(int) {
    static const char head[] = "random use: the interface thread is at\n";
    ssize_t written = ::write(STDERR_FILENO, head, sizeof head - 1);
    (void)written;
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    g_stackPrinted = true;
}

// The resident memory allowed, and this process's now (from /proc; 0 when it cannot be read).
std::atomic<long long> g_maxResidentBytes{1024ll << 20};

long long residentBytes() {
    long long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void watchdog() {
    while (g_watching) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long long resident = residentBytes();
        if (g_watching && resident > g_maxResidentBytes) {
            std::fprintf(stderr, "\nrandom use: the resident memory passed %lld MB: %lld MB\n",
                         g_maxResidentBytes.load() >> 20, resident >> 20);
            writeTrail();
            std::fflush(stderr);
            std::_Exit(6);
        }
        const long long held = nowMs() - g_beat.load();
        if (g_watching && g_looping && held > kHeldLimitMs) {
            std::fprintf(stderr,
                         "\nrandom use: the interface thread answered nothing for %lld ms\n", held);
            std::fflush(stderr);
            // Where it is held, given a few seconds to print (symbolizing under the sanitizers).
            pthread_kill(g_interfaceThread, kStackSignal);
            for (int i = 0; i < 100 && !g_stackPrinted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            writeTrail();
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
}

// Text a user might type or paste.
const char* const kTexts[] = {
    "你好，世界",
    "测试中文输入法的一段比较长的文字内容，看看会不会被截断",
    "😀🎉👍🏽🇨🇳",
    "<b>bold</b><script>alert(1)</script>",
    "<img src=x onerror=alert(1)>",
    "https://www.orvane.net/a?b=c&d=%E4%BD%A0",
    "javascript:alert(1)",
    "file:///etc/passwd",
    "' OR 1=1 --",
    "a\tb",
    "12345678901234567890123456789012345678901234567890",
    "linxiaoyu",
    "-1",
    "99999999999999999999",
    "[dplayer url=\"https://x\" pic=\"https://y\" /]",
    "**粗体** _斜体_ `code`",
};

class Driver : public QObject {
public:
    Driver(unsigned long long seed, int actions, double minutes, bool verbose)
        : m_random(seed), m_actions(actions), m_limitMs(qint64(minutes * 60000)),
          m_verbose(verbose) {
        g_trail.seed = seed;
        g_trail.actions = actions;
        g_trail.minutes = minutes;
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_clock.start();
        m_timer.start(500);
    }

    bool finished() const { return m_done >= m_actions || m_timeUp; }
    int done() const { return m_done; }

private:
    QWidget* window() const {
        QWidget* best = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || qobject_cast<QFileDialog*>(top))
                continue;
            if (!best || top->width() * top->height() > best->width() * best->height())
                best = top;
        }
        return best;
    }

    static QWidget* visible(QWidget* root, const char* name) {
        for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (w->isVisible() && w->window() == root)
                return w;
        }
        return nullptr;
    }

    void note(const QString& action) {
        const std::string line = std::to_string(m_done) + ": " + action.toStdString();
        g_trail.add(line, m_done + 1);
        if (m_verbose)
            std::fprintf(stderr, "%s\n", line.c_str());
    }

    void tapOn(QWidget* target, const QString& why) {
        note(QStringLiteral("tap %1 (%2)").arg(target->objectName(), why));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    void typeInto(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->clear();
        QTest::keyClicks(field, text);
    }

    void step() {
        // Dialogs of files are the system's; a user would close them.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        }
        // A context menu left open by a right click is closed, as a click elsewhere closes it.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            if (!popup->close())
                break;
        }
        QWidget* root = window();
        if (!root) {
            m_timer.start(200);
            return;
        }
        if (!m_loggedIn) {
            logIn(root);
            return;
        }
        m_timeUp = m_limitMs > 0 && m_actionClock.isValid() && m_actionClock.elapsed() >= m_limitMs;
        if (m_done >= m_actions || m_timeUp) {
            std::fprintf(stderr, "random use: %d actions done (seed %llu) in %lld s\n", m_done,
                         g_trail.seed, m_clock.elapsed() / 1000);
            g_watching = false;
            QCoreApplication::quit();
            return;
        }
        if (!m_actionClock.isValid())
            m_actionClock.start();
        act(root);
        ++m_done;
        m_timer.start(int(pick(20, 120)));
    }

    void logIn(QWidget* root) {
        const std::optional<UserModel>& user = BaseStore::instance().user();
        if (user && !user->username.isEmpty() && !visible(root, "loginButton")) {
            note(QStringLiteral("logged in as %1").arg(user->username));
            m_loggedIn = true;
            m_timer.start(300);
            return;
        }
        if (m_clock.elapsed() > 120000) {
            std::fprintf(stderr, "random use: the login did not succeed\n");
            writeTrail();
            g_watching = false;
            QCoreApplication::exit(4);
            return;
        }
        if (QWidget* button = visible(root, "loginButton")) {
            auto* account = qobject_cast<QLineEdit*>(visible(root, "loginAccount"));
            auto* password = qobject_cast<QLineEdit*>(visible(root, "loginPassword"));
            if (account && password && !m_loginSent) {
                note(QStringLiteral("log in"));
                typeInto(account, QStringLiteral("linxiaoyu"));
                typeInto(password, QStringLiteral("orvane123"));
                tapOn(button, QStringLiteral("login"));
                m_loginSent = true;
                m_timer.start(3000);
                return;
            }
            m_loginSent = false;
            m_timer.start(500);
            return;
        }
        for (const char* name :
             {"mineLoginLink", "loginStrip", "startupSkipPill", "later", "close"}) {
            if (QWidget* target = visible(root, name)) {
                tapOn(target, QStringLiteral("to the login"));
                m_timer.start(700);
                return;
            }
        }
        if (QWidget* tab = visible(root, "tab4")) {
            tapOn(tab, QStringLiteral("the mine tab"));
            m_timer.start(700);
            return;
        }
        m_timer.start(500);
    }

    qint64 pick(qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(m_random);
    }

    QPoint point(QWidget* root) {
        return QPoint(int(pick(0, std::max(0, root->width() - 1))),
                      int(pick(0, std::max(0, root->height() - 1))));
    }

    // The widget under `at` (in `root`), and the point in its own coordinates.
    static QWidget* under(QWidget* root, QPoint at, QPoint* local) {
        QWidget* target = root->childAt(at);
        if (!target)
            target = root;
        *local = target->mapFrom(root, at);
        return target;
    }

    static QString describe(QWidget* w) {
        QString name = w->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(w->metaObject()->className());
        return name;
    }

    void act(QWidget* root) {
        const int kind = int(pick(0, 99));
        QPoint local;
        const QPoint at = point(root);
        QPointer<QWidget> target = under(root, at, &local);
        const QString where =
            QStringLiteral("%1,%2 on %3").arg(at.x()).arg(at.y()).arg(describe(target));
        if (kind < 30) {
            note(QStringLiteral("tap ") + where);
            QTest::mouseClick(target, Qt::LeftButton, {}, local);
        } else if (kind < 37) {
            note(QStringLiteral("double click ") + where);
            QTest::mouseDClick(target, Qt::LeftButton, {}, local);
        } else if (kind < 47) {
            const QPoint by(int(pick(-60, 60)), int(pick(-500, 500)));
            note(QStringLiteral("drag %1 by %2,%3").arg(where).arg(by.x()).arg(by.y()));
            drag(target, local, by);
        } else if (kind < 61) {
            const int delta = int(pick(-3, 3)) * 120;
            note(QStringLiteral("wheel %1 by %2").arg(where).arg(delta));
            QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), {},
                              {0, delta == 0 ? -120 : delta}, Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(target, &wheel);
        } else if (kind < 73) {
            key(root);
        } else if (kind < 83) {
            type(root);
        } else if (kind < 87) {
            moveScrollBar(root);
        } else if (kind < 89) {
            maximiseAndBack(root);
        } else if (kind < 93) {
            paste(root);
        } else if (kind < 97) {
            note(QStringLiteral("right click ") + where);
            rightClick(target, local);
        } else {
            note(QStringLiteral("drop on ") + where);
            drop(target, local);
        }
    }

    void moveScrollBar(QWidget* root) {
        // A scroll bar moved as a user drags it.
        const QList<QScrollBar*> bars = root->findChildren<QScrollBar*>();
        QList<QScrollBar*> shown;
        for (QScrollBar* bar : bars) {
            if (bar->isVisible() && bar->maximum() > 0)
                shown.append(bar);
        }
        if (shown.isEmpty()) {
            note(QStringLiteral("no scroll bar to move"));
            return;
        }
        QScrollBar* bar = shown.at(int(pick(0, shown.size() - 1)));
        const int value = int(pick(bar->minimum(), bar->maximum()));
        note(
            QStringLiteral("scroll bar of %1 to %2").arg(describe(bar->parentWidget())).arg(value));
        bar->setValue(value);
    }

    // The window maximised, shown a moment, and back to its size: every screen's scale changes
    // twice.
    void maximiseAndBack(QWidget* root) {
        note(QStringLiteral("maximise and back"));
        QPointer<QWidget> window = root;
        window->showMaximized();
        QTest::qWait(int(pick(10, 300)));
        if (window)
            window->showNormal();
    }

    // A text on the clipboard pasted with Ctrl+V where the focus is.
    void paste(QWidget* root) {
        const QString text = QString::fromUtf8(kTexts[pick(0, int(std::size(kTexts)) - 1)]);
        QGuiApplication::clipboard()->setText(pick(0, 9) == 0 ? text.repeated(200) : text);
        QPointer<QWidget> target = keyTarget(root);
        note(QStringLiteral("paste \"%1\" into %2").arg(text, describe(target)));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    }

    // A right click: the button, and the context menu asked for as the system asks for it. A
    // menu that opens is closed again by the next Esc or click, as a user would.
    void rightClick(QPointer<QWidget> target, QPoint at) {
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        if (!target)
            return;
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &menu);
    }

    // Text, an address or a file dragged in from outside the program and dropped.
    void drop(QPointer<QWidget> target, QPoint at) {
        auto* data = new QMimeData;
        switch (pick(0, 2)) {
        case 0:
            data->setText(QString::fromUtf8(kTexts[pick(0, int(std::size(kTexts)) - 1)]));
            break;
        case 1:
            data->setUrls({QUrl(QStringLiteral("https://www.orvane.net/help"))});
            break;
        default:
            data->setUrls({QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/drop.png"))});
            break;
        }
        std::unique_ptr<QMimeData> owner(data);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        if (!target)
            return;
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        if (!target)
            return;
        QDropEvent dropped(QPointF(at), actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
    }

    void drag(QPointer<QWidget> target, QPoint from, QPoint by) {
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        // Selected text pulled by the mouse starts Qt's drag and drop, whose own loop waits for
        // the system's button release, which sent events never make: a move still running
        // after a second is in that loop, and Esc ends it as it would for a user.
        bool moving = false;
        QTimer endDrop;
        endDrop.setSingleShot(true);
        endDrop.setInterval(1000);
        QObject::connect(&endDrop, &QTimer::timeout, [&] {
            if (!moving || !target)
                return;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &esc);
        });
        constexpr int kSteps = 6;
        for (int i = 1; i <= kSteps && target; ++i) {
            const QPoint at = from + by * i / kSteps;
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)),
                             Qt::NoButton, Qt::LeftButton, {});
            moving = true;
            endDrop.start();
            QApplication::sendEvent(target, &move);
            moving = false;
            endDrop.stop();
            QTest::qWait(5);
        }
        if (target)
            QTest::mouseRelease(target, Qt::LeftButton, {}, from + by);
    }

    QWidget* keyTarget(QWidget* root) {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == root ? focus : root;
    }

    void key(QWidget* root) {
        QPointer<QWidget> target = keyTarget(root);
        switch (pick(0, 3)) {
        case 0:
            note(QStringLiteral("Esc on ") + describe(target));
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        case 1:
            note(QStringLiteral("Enter on ") + describe(target));
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case 2:
            note(QStringLiteral("Alt+Left on ") + describe(target));
            QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
            break;
        default:
            note(QStringLiteral("Tab on ") + describe(target));
            QTest::keyClick(target, Qt::Key_Tab);
            break;
        }
    }

    void type(QWidget* root) {
        QWidget* field = QApplication::focusWidget();
        const auto editable = [](QWidget* w) {
            return w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w));
        };
        if (!editable(field) || field->window() != root || !field->isVisible()) {
            QList<QWidget*> fields;
            for (QWidget* w : root->findChildren<QWidget*>()) {
                if (editable(w) && w->isVisible() && w->isEnabled())
                    fields.append(w);
            }
            if (fields.isEmpty()) {
                note(QStringLiteral("no field to type into"));
                return;
            }
            field = fields.at(int(pick(0, fields.size() - 1)));
            if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
                QTest::mouseClick(area->viewport(), Qt::LeftButton, {},
                                  area->viewport()->rect().center());
            else
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
            field->setFocus();
        }
        const QString text = QString::fromUtf8(kTexts[pick(0, int(std::size(kTexts)) - 1)]);
        note(QStringLiteral("type \"%1\" into %2").arg(text, describe(field)));
        QPointer<QWidget> guard = field;
        // One key event a character, a surrogate pair whole, as an input method sends it.
        const QList<uint> characters = text.toUcs4();
        for (uint c : characters) {
            if (!guard)
                break;
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            QTest::sendKeyEvent(QTest::Click, guard, Qt::Key_unknown, one, Qt::NoModifier);
        }
    }

    std::mt19937_64 m_random;
    int m_actions;
    // How long the actions may go on, from the first (0: no limit).
    qint64 m_limitMs;
    bool m_verbose;
    int m_done = 0;
    bool m_timeUp = false;
    bool m_loggedIn = false;
    bool m_loginSent = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_actionClock;
};

// The commit of the source tree this program was built from (empty when it cannot be read).
QString sourceCommit() {
#ifdef RANDOM_USE_SOURCE_DIR
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(RANDOM_USE_SOURCE_DIR),
                                      QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    if (git.waitForFinished(10000) && git.exitStatus() == QProcess::NormalExit &&
        git.exitCode() == 0)
        return QString::fromLatin1(git.readAllStandardOutput()).trimmed();
#endif
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own: the boxes, the downloads and the engine's profile.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    // The web helper's engine: Chromium's sandbox cannot run as root, and there is no GPU here.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
#ifdef RANDOM_USE_WEB_HELPER
    if (qEnvironmentVariableIsEmpty("ORVANE_WEB_HELPER"))
        qputenv("ORVANE_WEB_HELPER", RANDOM_USE_WEB_HELPER);
#endif

    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("The seed, or \"commit\": taken from the source tree's commit."),
        QStringLiteral("n"));
    const QCommandLineOption residentOption(
        QStringLiteral("max-resident-mb"),
        QStringLiteral("Fails when the resident memory passes this many MB (default 1024)."),
        QStringLiteral("mb"), QStringLiteral("1024"));
    const QCommandLineOption actionsOption(QStringLiteral("actions"),
                                           QStringLiteral("How many actions."), QStringLiteral("n"),
                                           QStringLiteral("300"));
    const QCommandLineOption minutesOption(
        QStringLiteral("minutes"),
        QStringLiteral("Ends after this many minutes of actions (no count of actions then, "
                       "unless --actions is given too)."),
        QStringLiteral("m"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Prints every action."));
    parser.addOptions({seedOption, actionsOption, minutesOption, residentOption, verboseOption});
    parser.addHelpOption();
    parser.process(app);
    unsigned long long seed = std::random_device()() * 1000003ull + std::random_device()();
    if (parser.value(seedOption) == QLatin1String("commit")) {
        const QString commit = sourceCommit();
        if (commit.size() < 15) {
            std::fprintf(stderr, "random use: no commit to take the seed from\n");
            return 2;
        }
        // The commit's first 15 hex digits: a seed that fits, printed below for a replay.
        seed = commit.left(15).toULongLong(nullptr, 16);
        std::fprintf(stderr, "random use: seed from commit %s\n", qPrintable(commit));
    } else if (parser.isSet(seedOption)) {
        seed = parser.value(seedOption).toULongLong();
    }
    g_maxResidentBytes = std::max(1ll, parser.value(residentOption).toLongLong()) << 20;
    const double minutes = std::max(0.0, parser.value(minutesOption).toDouble());
    const int actions = minutes > 0 && !parser.isSet(actionsOption)
                            ? std::numeric_limits<int>::max()
                            : std::max(0, parser.value(actionsOption).toInt());
    if (minutes > 0)
        std::fprintf(stderr, "random use: seed %llu, %g minutes of actions\n", seed, minutes);
    else
        std::fprintf(stderr, "random use: seed %llu, %d actions\n", seed, actions);

    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onCrash);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback([] {
            static const char head[] = "\nrandom use: a sanitizer ended the program\n";
            ssize_t written = ::write(STDERR_FILENO, head, sizeof head - 1);
            (void)written;
            writeTrail();
        });

    StandinServer::Options options;
    options.lines = 1;
    std::unique_ptr<StandinServer> server = NetTest::startServer(options);
    if (!server)
        return 2;
    qputenv("ORVANE_LINES", QByteArray::fromStdString(server->lineUrl(0)));
    qputenv("ORVANE_BACKUP_LIST_URL", QByteArray::fromStdString(server->backupListUrl()));

    // The system's browser and file dialogs are the system's, not the program's.
    Utils::hooks().openExternal = [](const QUrl&) { return true; };
    FilePicker::setPicker([](QWidget*, FilePicker::Kind, FilePicker::Done done) {
        QTimer::singleShot(0, qApp, [done] { done(std::nullopt); });
    });

    g_beat = nowMs();
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, &app, [] {
        g_beat = nowMs();
        g_looping = true;
    });
    beat.start(50);
    g_interfaceThread = pthread_self();
    std::signal(kStackSignal, printStack);
    std::thread watcher(watchdog);

    wireProgram();
    Driver driver(seed, actions, minutes, parser.isSet(verboseOption));
    g_trail.add("start", 0);
    StartupOptions startup;
    startup.documentsDir = home.filePath(QStringLiteral("Documents"));
    QDir().mkpath(startup.documentsDir);
    const int code = AppStartup::run(app, startup);
    g_watching = false;
    if (code == 0 && !driver.finished())
        std::fprintf(stderr, "random use: the program ended by itself after %d actions\n",
                     driver.done());
    watcher.join();
    server->stop();
    return code;
}
