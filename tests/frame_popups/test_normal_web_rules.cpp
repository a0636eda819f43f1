/*
 * Checks the helper's address rules as plain functions, with no engine, server or event loop. Each
 * table row holds one address and two expected answers, and the matching test asks the rule twice,
 * changing only its flag: main frame or subframe for navigations, document or subresource for
 * requests. The two tables differ on purpose, since an address refused as a document may still be
 * fine as a part of a page.
 */
#include "web_rules.h"

#include <QTest>
#include <QUrl>

// What the web helper lets each frame load: the table the engine's checks consult.
class TestNormalWebRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once per row, so the two must
    // be renamed together.
    void navigations_data();
    void navigations();
    void requests_data();
    void requests();
};

void TestNormalWebRules::navigations_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("subFrame");
    QTest::newRow("https") << "https://a.example/x?y=1" << true << true;
    QTest::newRow("http") << "http://127.0.0.1:8080/" << true << true;
    // The scheme alone is not enough: this address has an empty host and is refused in both kinds
    // of frame.
    QTest::newRow("no host") << "https:///path" << false << false;
    QTest::newRow("relative") << "/pay/none" << false << false;
    QTest::newRow("file") << "file:///etc/hostname" << false << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false;
    QTest::newRow("blob") << "blob:https://a.example/1234" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    QTest::newRow("custom") << "orvanetest://open" << false << false;
    QTest::newRow("ftp") << "ftp://a.example/x" << false << false;
    QTest::newRow("ws") << "wss://a.example/socket" << false << false;
    // Here the two answers part: navigationAllowed must give false with the flag true and false
    // turned to true with the flag false.
    QTest::newRow("about:blank") << "about:blank" << false << true;
    QTest::newRow("about:srcdoc") << "about:srcdoc" << false << true;
    QTest::newRow("about:other") << "about:config" << false << false;
    QTest::newRow("chrome") << "chrome://settings" << false << false;
}

void TestNormalWebRules::navigations() {
    // QFETCH finds a column by the variable's name and type, so both must match the addColumn
    // calls.
    QFETCH(QString, url);
    QFETCH(bool, mainFrame);
    QFETCH(bool, subFrame);
    // A failed comparison leaves the function, so the subframe answer of that row is then not
    // checked.
    QCOMPARE(WebRules::navigationAllowed(QUrl(url), true), mainFrame);
    QCOMPARE(WebRules::navigationAllowed(QUrl(url), false), subFrame);
}

void TestNormalWebRules::requests_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("document");
    QTest::addColumn<bool>("subresource");
    QTest::newRow("https") << "https://a.example/a.js" << true << true;
    QTest::newRow("http") << "http://a.example/a.png" << true << true;
    // Inline data may feed a page, such as an image, but may not be the document itself; blob
    // follows the same split.
    QTest::newRow("data") << "data:image/png;base64,AAAA" << false << true;
    QTest::newRow("blob") << "blob:https://a.example/1234" << false << true;
    QTest::newRow("file") << "file:///etc/passwd" << false << false;
    QTest::newRow("custom") << "orvanetest://x" << false << false;
    QTest::newRow("ftp") << "ftp://a.example/x" << false << false;
    QTest::newRow("ws") << "ws://a.example/socket" << false << false;
    QTest::newRow("qrc") << "qrc:/assets/file/ext.json" << false << false;
}

void TestNormalWebRules::requests() {
    QFETCH(QString, url);
    QFETCH(bool, document);
    QFETCH(bool, subresource);
    QCOMPARE(WebRules::requestAllowed(QUrl(url), true), document);
    QCOMPARE(WebRules::requestAllowed(QUrl(url), false), subresource);
}

QTEST_APPLESS_MAIN(TestNormalWebRules)
#include "test_normal_web_rules.moc"
