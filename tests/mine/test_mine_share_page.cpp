// The invitation page: its QR code read back by a real decoder, the copied share text, the
// page's own picture under it, and the poster saved to the file the user picks.
#include "api/user_api.h"
#include "mine/mine_qr_code.h"
#include "mine/mine_share_page.h"
#include "mine_test_support.h"
#include "overlays/local_png.h"
#include "page/split_view.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>

class TestMineSharePage : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;
    QPointer<MineSharePage> m_page;
    std::unique_ptr<QTemporaryDir> m_files;
    int m_pickerCalls = 0;
    std::optional<QString> m_pickAnswer;

    MineSharePageState* openShare() {
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        m_split->setSecondary(new QWidget);
        m_page = new MineSharePage;
        m_split->push(m_page);
        if (!QTest::qWaitFor([this] { return m_page && m_page->state() != nullptr; }, 5000))
            return nullptr;
        return m_page ? static_cast<MineSharePageState*>(m_page->state()) : nullptr;
    }
    void loadUser(const char* username) {
        QVERIFY(!f.logIn(username).isEmpty());
        bool loaded = false;
        reqUserInfo(this, [&](auto) { loaded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    }
    /// What zbarimg reads from `image`: the texts of the QR codes it finds.
    QString decode(const QImage& image) {
        const QString path = m_files->filePath(QStringLiteral("code.png"));
        if (!image.save(path))
            return QStringLiteral("<not saved>");
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                    QStringLiteral("-Sqrcode.enable"), path});
        if (!zbar.waitForFinished(30000))
            return QStringLiteral("<no answer>");
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is needed to read the QR codes back");
        QVERIFY(f.start(1));
        m_files = std::make_unique<QTemporaryDir>();
        MineSharePage::setSavePicker(
            [this](QWidget*, const QString&, std::function<void(std::optional<QString>)> done) {
                ++m_pickerCalls;
                QTimer::singleShot(0, [done, answer = m_pickAnswer] { done(answer); });
            });
    }
    void init() {
        f.resetAll();
        m_pickerCalls = 0;
        m_pickAnswer.reset();
    }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() {
        MineSharePage::setSavePicker({});
        if (f.server)
            f.stop();
    }

    // The encoder's picture and the page's own drawing both read back as the text.
    void qrCodeDecodes_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("share address") << "https://www.orvane.net/?aff=OV1001";
        QTest::newRow("long address with a query")
            << "https://www.orvane.net/invite?aff=OV1001&from=desktop&lang=zh-CN&t=1734300000";
        QTest::newRow("Chinese text") << "邀请你来 Orvane 看好内容";
    }
    void qrCodeDecodes() {
        QFETCH(QString, text);
        QCOMPARE(decode(MineQrCode::image(text, 330)), text);
        MineQrCode widget(text);
        widget.resize(160, 160);
        QCOMPARE(decode(widget.grab().toImage()), text);
    }
    void emptyTextHasNoCode() { QVERIFY(MineQrCode::modules(QString()).empty()); }

    // The page of a user with a share record: the code, the QR code of the share address, and
    // the copy button putting exactly the share text on the clipboard.
    void sharePage() {
        loadUser("lin_xiaoyu");
        const ShareModel share = *BaseStore::instance().user()->share;
        QVERIFY(!share.share_url.isEmpty());
        MineSharePageState* state = openShare();
        QVERIFY(state);
        QCOMPARE(state->qrCode()->text(), share.share_url);
        QTRY_VERIFY(state->qrCode()->isVisible());
        QCOMPARE(decode(state->qrCode()->grab().toImage()), share.share_url);
        const auto codes = state->findChildren<QLabel*>(QStringLiteral("shareCode"));
        QCOMPARE(codes.size(), 2);
        for (QLabel* code : codes)
            QCOMPARE(code->text(), share.aff_code);
        state->findChild<QAbstractButton*>(QStringLiteral("shareCopy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), share.share_text);
        QCOMPARE(ShellTest::Fixture::toastText(), Utils::txt(QStringLiteral("fzcg")));
        QCOMPARE(f.apiPaths().size(), 1); // the user only; the page asks nothing
    }

    // The page stands on its own picture at the page's size, light under the black texts, and
    // scrolling the column leaves it where it is; the poster beneath never shows.
    void pageStandsOnItsPicture() {
        loadUser("lin_xiaoyu");
        MineSharePageState* state = openShare();
        QVERIFY(state);
        auto* page = state->findChild<QWidget*>(QStringLiteral("sharePage"));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible() && page->width() > 100);
        const QImage picture = LocalPNG::image(QStringLiteral("ov_mine_share_up_bg"));
        QVERIFY(!picture.isNull());
        QImage expected(page->size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(LocalPNG::fitRect(picture.size(), expected.rect(), BoxFit::Cover), picture);
        }
        const auto matches = [&](const QImage& shot, QPoint at) {
            const QColor a = shot.pixelColor(at), b = expected.pixelColor(at);
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <=
                   12;
        };
        // The bottom corners beside the column, off the scroll bar.
        const QList<QPoint> corners = {QPoint(3, page->height() - 4),
                                       QPoint(page->width() * 7 / 8, page->height() - 4)};
        QImage shot = page->grab().toImage();
        for (const QPoint& at : corners) {
            QVERIFY2(matches(shot, at), qPrintable(shot.pixelColor(at).name()));
            QVERIFY(shot.pixelColor(at).lightness() > 200);
        }
        auto* scroll = page->findChild<QScrollArea*>();
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shot = page->grab().toImage();
        for (const QPoint& at : corners)
            QVERIFY2(matches(shot, at), qPrintable(shot.pixelColor(at).name()));
    }

    // A user without a share record: an empty code, no QR code, an empty text copied.
    void noShareRecord() {
        UserModel user;
        user.username = QStringLiteral("bare");
        BaseStore::instance().setUser(user);
        MineSharePageState* state = openShare();
        QVERIFY(state);
        QCOMPARE(state->qrCode()->text(), QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        state->_copyLinkShare();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // The save: busy at once (a second tap does nothing), one dialog, the poster written.
    void savePoster_data() {
        QTest::addColumn<bool>("picked");
        QTest::newRow("file picked") << true;
        QTest::newRow("dialog dismissed") << false;
    }
    void savePoster() {
        QFETCH(bool, picked);
        loadUser("lin_xiaoyu");
        MineSharePageState* state = openShare();
        QVERIFY(state);
        const QString path = m_files->filePath(QStringLiteral("poster.png"));
        QFile::remove(path);
        if (picked)
            m_pickAnswer = path;
        auto* save = state->findChild<QAbstractButton*>(QStringLiteral("shareSave"));
        save->click();
        QVERIFY(state->saving());
        save->click();
        state->saveTap();
        QTRY_VERIFY(!state->saving());
        QCOMPARE(m_pickerCalls, 1);
        QCOMPARE(QFile::exists(path), picked);
        if (!picked)
            return;
        QCOMPARE(ShellTest::Fixture::toastText(), Utils::txt(QStringLiteral("tpybc")));
        const QImage poster(path);
        QCOMPARE(poster.size(), state->poster()->size() * state->poster()->devicePixelRatioF());
        QCOMPARE(decode(poster), BaseStore::instance().user()->share->share_url);
    }
};

QTEST_MAIN(TestMineSharePage)
#include "test_mine_share_page.moc"
