// A client killed outright (SIGKILL) with a web page open takes the web helper and the engine's
// processes with it: none of them is left running five seconds later, whether the link to the
// helper closes with the client or a child of the client holds it open.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The parent of `pid` and its state letter, from /proc; false when it has gone.
bool readStat(qint64 pid, qint64* parent, char* state) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    // "pid (name) S ppid ...": the name may hold blanks and brackets.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 2)
        return false;
    *state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    *parent = fields.at(1).toLongLong();
    return true;
}

// `root` and every process below it.
QList<qint64> tree(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        qint64 parent = 0;
        char state = 0;
        if (number && readStat(pid, &parent, &state))
            children[parent].append(pid);
    }
    QList<qint64> out{root};
    for (qsizetype i = 0; i < out.size(); ++i)
        out += children.value(out.at(i));
    return out;
}

// Running: present and not a zombie (a zombie has ended, and waits only to be reaped).
bool running(qint64 pid) {
    qint64 parent = 0;
    char state = 0;
    return readStat(pid, &parent, &state) && state != 'Z' && state != 'X';
}

} // namespace

class TestWebHelperEnds : public QObject {
    Q_OBJECT

private slots:
    void helperEndsWithAKilledClient_data() {
        QTest::addColumn<bool>("holdLink");
        QTest::newRow("link closes with the client") << false;
        // Only the helper's watch on its client ends it then: the link stays open.
        QTest::newRow("link held open by a child of the client") << true;
    }
    void helperEndsWithAKilledClient() {
        QFETCH(bool, holdLink);
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A page on a port where nothing listens: the engine starts and answers with an error.
        QStringList arguments{QStringLiteral("https://127.0.0.1:9/")};
        if (holdLink)
            arguments << QStringLiteral("--hold-link");
        client.start(QStringLiteral(WEB_CLIENT_DRIVER), arguments);
        QVERIFY(client.waitForStarted());
        qint64 holder = 0;
        // The holder is the test's to end, however the row ends.
        auto endHolder = qScopeGuard([&holder] {
            if (holder > 0)
                ::kill(pid_t(holder), SIGKILL);
        });
        qint64 helper = 0;
        QElapsedTimer waited;
        waited.start();
        while (helper == 0 && waited.elapsed() < 90000) {
            client.waitForReadyRead(500);
            while (client.canReadLine()) {
                const QByteArray line = client.readLine().trimmed();
                if (line.startsWith("holder "))
                    holder = line.mid(7).toLongLong();
                if (line.startsWith("helper "))
                    helper = line.mid(7).toLongLong();
                QVERIFY2(line != "the page failed", "the web helper did not run");
            }
            QVERIFY2(client.state() == QProcess::Running, "the client ended by itself");
        }
        QVERIFY2(helper > 0, "the page never answered");
        QVERIFY(!holdLink || running(holder));
        // The engine's processes have started below the helper.
        QList<qint64> processes;
        QTRY_VERIFY_WITH_TIMEOUT((processes = tree(helper)).size() > 1, 20000);

        ::kill(pid_t(client.processId()), SIGKILL);
        QVERIFY(client.waitForFinished(5000));
        QElapsedTimer gone;
        gone.start();
        QList<qint64> left = processes;
        while (!left.isEmpty() && gone.elapsed() < 5000) {
            left.removeIf([](qint64 pid) { return !running(pid); });
            QTest::qWait(50);
        }
        QString names;
        for (qint64 pid : left) {
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
            names += QString::number(pid) + QLatin1Char(' ');
            if (cmd.open(QIODevice::ReadOnly))
                names += QString::fromLocal8Bit(cmd.readAll().replace('\0', ' ')).left(120);
            names += QLatin1Char('\n');
            ::kill(pid_t(pid), SIGKILL);
        }
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("still running after 5 s:\n") + names));
    }
};

QTEST_GUILESS_MAIN(TestWebHelperEnds)
#include "test_web_helper_ends.moc"
