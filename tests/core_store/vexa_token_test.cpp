/*
 * Checks how a token is kept in a KvBox and what the platform layer supplies. The token tests
 * write, read and remove it through VexaToken, and also look at or plant the raw entry in the box
 * to see what is really stored. A read has two different negative answers: an empty string when
 * there is no token and no value when the entry has the wrong type. The remaining tests cover the
 * machine id, package details, sealing of secrets and trimming of version strings.
 */
#include "build_settings.h"
#include "platform/platform.h"
#include "store/kv_box.h"
#include "store/vexa_token.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class VexaTokenTest : public QObject {
    Q_OBJECT

private slots:
    void tokenLifecycle();
    void nonTextTokenFailsTheRead();
    void closedBoxReadsNothing();
    void platformValues();
    void versionStopsAtPlus_data();
    void versionStopsAtPlus();
};

void VexaTokenTest::tokenLifecycle() {
    QTemporaryDir dir;
    auto box = KvBox::open(dir.path(), QStringLiteral("vexabox"), KvBox::OnCorrupt::MoveAside);
    QVERIFY(box);
    QCOMPARE(VexaToken::read(box.get()), QString());

    const QString token = QStringLiteral("eyJ0eXAiOiJKV1QifQ.登录.x+/=");
    QVERIFY(VexaToken::write(box.get(), token));
    QCOMPARE(VexaToken::read(box.get()), token);
    // Reads the entry past VexaToken to see its stored form: with protection it must not contain
    // the token, without it the two are identical.
    const std::optional<QString> stored = box->getText(QString::fromLatin1(VexaToken::key));
    QVERIFY(stored);
    if (Platform::protectsSecrets())
        QVERIFY(!stored->contains(token));
    else
        QCOMPARE(*stored, token);

    // The first box is released before the folder is opened again. Assigning directly would open
    // the second box while the first still existed.
    box.reset();
    box = KvBox::open(dir.path(), QStringLiteral("vexabox"), KvBox::OnCorrupt::MoveAside);
    QVERIFY(box);
    QCOMPARE(VexaToken::read(box.get()), token);

    QVERIFY(VexaToken::remove(box.get()));
    // The key is spelled out here, so a change of VexaToken::key that would orphan tokens already
    // stored makes the test fail.
    QVERIFY(!box->contains(QStringLiteral("vexa_token")));
    QCOMPARE(VexaToken::read(box.get()), QString());
}

void VexaTokenTest::nonTextTokenFailsTheRead() {
    QTemporaryDir dir;
    auto box = KvBox::open(dir.path(), QStringLiteral("vexabox"), KvBox::OnCorrupt::MoveAside);
    QVERIFY(box);
    // An integer, then a list, is put under the token's own key. Both must read as no value, so a
    // caller can tell a wrong entry from an absent token.
    QVERIFY(box->putInt(QStringLiteral("vexa_token"), 12345));
    QCOMPARE(VexaToken::read(box.get()), std::nullopt);
    QVERIFY(box->putTextList(QStringLiteral("vexa_token"), {QStringLiteral("t")}));
    QCOMPARE(VexaToken::read(box.get()), std::nullopt);
}

void VexaTokenTest::closedBoxReadsNothing() {
    // A null box reads like one without a token, while write and remove report failure.
    QCOMPARE(VexaToken::read(nullptr), QString());
    QVERIFY(!VexaToken::write(nullptr, QStringLiteral("t")));
    QVERIFY(!VexaToken::remove(nullptr));
}

void VexaTokenTest::platformValues() {
#ifdef Q_OS_LINUX
    // The id the system keeps for this machine (systemd's, else D-Bus's), the one every other
    // program reads too: the server tells the installs apart by it, run after run.
    QByteArray id;
    // The first file with non-blank content wins. If neither gives an id, the platform is expected
    // to return an empty string too.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (id.isEmpty() && file.open(QIODevice::ReadOnly))
            id = file.readAll().trimmed();
    }
    QCOMPARE(Platform::machineId(), id.toStdString());
#endif
    const auto info = Platform::packageInfo();
    QVERIFY(info);
    QCOMPARE(info->name, std::string("com.orvane.desktop"));
    QCOMPARE(info->version, std::string(BuildSettings::appVersion));

    // Seven bytes with a NUL and a byte that is not UTF-8: sealing must treat the secret as raw
    // bytes with a length.
    const std::string secret("to\0ken\xff", 7);
    const auto sealed = Platform::protectSecret(secret);
    QVERIFY(sealed);
    QCOMPARE(Platform::unprotectSecret(*sealed), secret);
}

void VexaTokenTest::versionStopsAtPlus_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "1.4.0"
                           << "1.4.0";
    QTest::newRow("build number") << "1.4.0+17"
                                  << "1.4.0";
    // The cut is at the first plus, so "1.4.0+a+b" gives "1.4.0" and not "1.4.0+a".
    QTest::newRow("two plus") << "1.4.0+a+b"
                              << "1.4.0";
    QTest::newRow("only plus") << "+1"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void VexaTokenTest::versionStopsAtPlus() {
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(Platform::versionWithoutBuild(version.toStdString())),
             expected);
}

QTEST_GUILESS_MAIN(VexaTokenTest)
#include "vexa_token_test.moc"
