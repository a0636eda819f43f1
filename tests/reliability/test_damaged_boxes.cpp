// The program with a damaged box on disk: a settings box that is garbage or cut short is moved
// aside and the program starts as on a first run (no token, nothing of the earlier run); a
// damaged image cache is rebuilt empty and the settings stay as they were. The real program
// runs with a fresh home folder.
#include "store/kv_box.h"

#include "store/vexa_token.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSettings = QStringLiteral("vexabox");
const QString kCache = QStringLiteral("vexabox_ImageCache");

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QStringList asideFiles(const QString& dir, const QString& box) {
    return QDir(dir).entryList({box + QStringLiteral(".sqlite.corrupt-*")}, QDir::Files);
}

} // namespace

class TestDamagedBoxes : public QObject {
    Q_OBJECT

private slots:
    void programStartsOverADamagedBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("damage");
        for (const QString& box : {kSettings, kCache}) {
            for (const char* damage : {"garbage", "truncated"})
                QTest::addRow("%s, %s", qPrintable(box), damage) << box << damage;
        }
    }

    void programStartsOverADamagedBox() {
        QFETCH(QString, box);
        QFETCH(QString, damage);
        const bool settingsDamaged = box == kSettings;
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));

        // What an earlier run left: a token, and some cached pictures.
        const QString token = QStringLiteral("earlier-run-token");
        QString damagedPath;
        {
            auto settings = KvBox::open(documents, kSettings, KvBox::OnCorrupt::MoveAside);
            auto cache = KvBox::open(documents, kCache, KvBox::OnCorrupt::RebuildEmpty);
            QVERIFY(settings && cache);
            QVERIFY(VexaToken::write(settings.get(), token));
            for (int i = 0; i < 40; ++i) {
                QVERIFY(settings->putText(QStringLiteral("filler-%1").arg(i), QString(900, u's')));
                QVERIFY(cache->putBytes(QStringLiteral("picture-%1").arg(i), randomBytes(3000)));
            }
            damagedPath = settingsDamaged ? settings->path() : cache->path();
        }
        QFile file(damagedPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        QVERIFY(size > 4 * 4096);
        if (damage == u"garbage")
            QCOMPARE(file.write(randomBytes(size)), size);
        else
            QVERIFY(file.resize(size / 2));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        file.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        // The documents folder must follow HOME, not a desktop's own settings.
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DOCUMENTS_DIR");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Nothing of the run may reach a real server.
        env.insert("ORVANE_LINES", "https://127.0.0.1:9/api.php");
        env.insert("ORVANE_BACKUP_LIST_URL", "https://127.0.0.1:9/line.txt");
        env.insert("ORVANE_DEBUG_FIRST_FRAME", "1");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(ORVANE_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        QByteArray output;
        const auto shown = [&] {
            output += program.readAll();
            return output.contains("first-frame") || program.state() != QProcess::Running;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 15000);
        // Start-up is over once the window has painted: the boxes were opened before it.
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished(5000);
        output += program.readAll();
        QVERIFY2(running, output.constData());
        QVERIFY2(!output.contains("start-up failed"), output.constData());

        const QStringList settingsAside = asideFiles(documents, kSettings);
        QVERIFY2(asideFiles(documents, kCache).isEmpty(), "a cache is rebuilt, not kept");
        if (settingsDamaged) {
            QCOMPARE(settingsAside.size(), 1);
            QFile kept(QDir(documents).filePath(settingsAside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QVERIFY(kept.readAll() == damaged);
        } else {
            QVERIFY(settingsAside.isEmpty());
        }

        // What the program left opens cleanly: a first run's settings, or an empty cache.
        auto settings = KvBox::open(documents, kSettings, KvBox::OnCorrupt::MoveAside);
        auto cache = KvBox::open(documents, kCache, KvBox::OnCorrupt::RebuildEmpty);
        QVERIFY(settings && cache);
        QCOMPARE(settings->recovery(), KvBox::Recovery::None);
        QCOMPARE(cache->recovery(), KvBox::Recovery::None);
        QCOMPARE(VexaToken::read(settings.get()), settingsDamaged ? QString() : token);
        QCOMPARE(settings->contains(QStringLiteral("filler-0")), !settingsDamaged);
        QCOMPARE(cache->contains(QStringLiteral("picture-0")), settingsDamaged);
    }
};

QTEST_GUILESS_MAIN(TestDamagedBoxes)
#include "test_damaged_boxes.moc"
