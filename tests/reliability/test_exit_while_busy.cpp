// The program closed while busy ends cleanly, every time: the driver closes its window while 60
// covers download and a video uploads, and lets its application object go.
#include <QProcess>
#include <QTest>

class TestExitWhileBusy : public QObject {
    Q_OBJECT

private slots:
    void closesCleanlyWhileDownloading() {
        // Several at once, as the fault showed itself only now and then.
        constexpr int kRuns = 6;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kRuns; ++i) {
            auto run = std::make_unique<QProcess>();
            run->setProcessChannelMode(QProcess::MergedChannels);
            run->start(QStringLiteral(EXIT_WHILE_BUSY_DRIVER), {});
            QVERIFY(run->waitForStarted());
            runs.push_back(std::move(run));
        }
        for (auto& run : runs) {
            QVERIFY(run->waitForFinished(90000));
            const QByteArray output = run->readAll();
            QVERIFY2(run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0,
                     output.constData());
            QVERIFY2(output.contains("workers stopped"), output.constData());
            for (const char* report :
                 {"AddressSanitizer", "runtime error", "pure virtual", "QThread: Destroyed"})
                QVERIFY2(!output.contains(report), output.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestExitWhileBusy)
#include "test_exit_while_busy.moc"
