// The comment bar under an article-style page and the photo bar under a post-style page, with
// real uploads to the stand-in over TLS: opening and closing, focus, typed text across rebuilds,
// Enter and Ctrl+Enter, pictures and videos with their checks, progress and cancel, drop and
// paste, and the pre-signed upload of the progress overlay.
#include "images/netimage_tool.h"
#include "input_test_hosts.h"
#include "inputs/file_picker.h"
#include "inputs/input_text_field.h"
#include "inputs/xfile_progress_toast.h"
#include "net/http_client.h"
#include "net/network_http.h"
#include "net_test_support.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "overlays/toasts.h"
#include "shell/app_startup.h"
#include "store/base_store.h"
#include "util/utils_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

using namespace NetTest;
using namespace InputHosts;

namespace {

// An empty result means that no toast is up, which lets a test wait for one to appear.
QString toastText() {
    ToastBox* toast = OverlayLayer::instance().currentToast();
    return toast ? toast->text() : QString();
}

// Clicks a control a person can see; false when it is not on screen.
[[nodiscard]] bool tapOn(QWidget* widget) {
    // Accepts null so that callers can pass a getter's result directly, such as addTile() while
    // the media list is full. isVisible() is also false when a parent is hidden, but it stays true
    // for a widget that is scrolled out of view.
    if (!widget || !widget->isVisible())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

// Chinese text arrives the way an input method commits it.
void typeText(QWidget* field, const QString& text) {
    // sendEvent() returns after the field has handled the event, so the text can be checked on the
    // next line.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// Lower-case hex, the form in which the expected upload paths carry a file's hash.
QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

// Drives both bars and the progress overlay against one test server that lives for the whole run.
// init() resets the server and the picker before a test, the test opens its own window, and
// cleanup() tears that window down. Most checks come in pairs: what the widget shows, and what the
// server's log says it received.
class TestFrameInputs : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Declared before `m_box`, so the settings box opened in this directory is destroyed before
    // the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_window;
    // Answers for the fake picker, taken from the front. An empty list makes it answer that
    // nothing was picked.
    QList<PickedFile> m_picks;
    int m_pickerCalls = 0;
    QList<FilePicker::Kind> m_pickKinds;

    QString files() const { return q(m_server->filesUrl()); }
    // Takes the key from the server's own fixtures, so the app signs with the key that the
    // `sign_ok` entries in the log are judged by.
    QString configKey(const char* name) const {
        return q(m_server->fixtures().get("config")["config"][name].get<std::string>());
    }
    // A short write ends the run through qFatal(), since later size and hash checks would fail for
    // a misleading reason. The file is closed when `f` goes out of scope, before anyone reads it.
    PickedFile writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return {name, path};
    }
    // A file of `size` bytes that takes no room on disk.
    PickedFile sparseFile(const QString& name, qint64 size) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            qFatal("cannot make a test file");
        return {name, path};
    }
    // Encodes a real image, so its width and height can be read back from the file and show up in
    // the media JSON.
    PickedFile picture(const QString& name, int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x99, 0xCC));
        const QString path = m_dir.filePath(name);
        if (!image.save(path, format))
            qFatal("cannot write a test picture");
        return {name, path};
    }
    // Gives no bytes when the file cannot be opened; the hash comparison that uses the result then
    // fails.
    QByteArray readAll(const PickedFile& file) {
        QFile f(file.path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts requests to both upload routes, so a test can show that neither was reached.
    size_t uploadRequests() const {
        return m_server->log().entriesFor(UploadRoutes::kImagePath).size() +
               m_server->log().entriesFor(UploadRoutes::kVideoPath).size();
    }

    // Puts `page` into a new active window and returns it for chaining. The layout makes the page
    // a child of the window, so the returned pointer is valid until cleanup() resets `m_window`.
    // Options of the page have to be set before this call, because showing it brings about the
    // first build.
    template <class Page> Page* openHost(Page* page) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        // The overlay layer is shared by all tests, so it has to be moved to the new window before
        // a toast or a busy overlay can appear there.
        OverlayLayer::instance().install(m_window.get());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("window not shown");
        m_window->activateWindow();
        // The bars' focus steps need an active window.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("window not active");
        return page;
    }
    // The cast holds because cState() of this page creates exactly this state type.
    ArticleHostState* article(ArticleHostPage* page) {
        return static_cast<ArticleHostState*>(page->state());
    }
    InputPhotoContainer* photoBar(PostHostPage* page) {
        return static_cast<PostHostState*>(page->state())->bar();
    }
    // Picks `file` through the add tile and waits for the busy overlays to close again.
    bool addThroughTile(InputPhotoContainer* bar, const PickedFile& file) {
        // Returns false when the list is full, when the panel is closed, or when an overlay stays
        // up for 15 seconds. The picker answers from a timer, so the overlay count may still be 0
        // when the wait begins; callers therefore also wait for the media count to change.
        m_picks = {file};
        if (!bar->addTile() || !bar->addTile()->isVisible())
            return false;
        QTest::mouseClick(bar->addTile(), Qt::LeftButton);
        return QTest::qWaitFor([] { return OverlayLayer::instance().loadingCount() == 0; }, 15000);
    }

private slots:
    void initTestCase() {
        // Has to come first: the bars take their hints from this table, and the tests compare
        // toasts and labels with its texts.
        QVERIFY(Utils::loadJSON());
        StandinServer::Options options;
        options.lines = 1;
        m_server = startServer(options);
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        // Replaces the file dialog for the whole run. It records the requested kind and then
        // answers from `m_picks`. The function captures `this`, so cleanupTestCase() has to remove
        // it again.
        FilePicker::setPicker(
            [this](QWidget*, FilePicker::Kind kind, const FilePicker::Done& done) {
                ++m_pickerCalls;
                m_pickKinds << kind;
                std::optional<PickedFile> file;
                // With nothing queued, `file` stays empty and the caller is told that no file was
                // chosen.
                if (!m_picks.isEmpty())
                    file = m_picks.takeFirst();
                // The dialog answers later, as the real one does.
                QTimer::singleShot(0, [done, file] { done(file); });
            });
    }

    void init() {
        // The server is shared, so a fault, an upload mode or a log entry left by one test would
        // change the replies or the request counts of the next.
        m_server->log().clear();
        m_server->uploads().clearModes();
        m_server->faults().clearAll();
        // Both upload routes and their keys point at the test server. They are set again for every
        // test, so a test that changes them cannot affect another.
        AppGlobal::imgUploadUrl = files() + UploadRoutes::kImagePath;
        AppGlobal::uploadImgKey = configKey("upload_img_key");
        AppGlobal::mp4UploadUrl = files() + UploadRoutes::kVideoPath;
        AppGlobal::uploadMp4Key = configKey("upload_mp4_key");
        AppGlobal::imgBase = files();
        m_picks.clear();
        m_pickerCalls = 0;
        m_pickKinds.clear();
    }

    void cleanup() {
        // Overlays go first, while the window they were installed in still exists.
        OverlayLayer::instance().closeAll();
        m_window.reset();
        // Lets queued events and deferred deletions run now, not in the middle of the next test.
        QTest::qWait(20);
    }

    void cleanupTestCase() {
        // The order matters: the picker would keep a pointer to this object, and the global
        // settings pointer would outlive the box it points to. The client's connections are closed
        // and given a moment to end before the server they lead to is destroyed.
        FilePicker::setPicker({});
        AppGlobal::settingsBox = nullptr;
        NetworkHttp::_uploadDio().closeConnections();
        QTest::qWait(50);
        m_server.reset();
    }

    // ---- the comment bar ----

    void toggleOpensTheBarAndFocusesLater() {
        auto* page = openHost(new ArticleHostPage);
        InputContainer* bar = article(page)->bar();
        // The bar hands its function over while it is built, so the host has it before any tap.
        QVERIFY(page->toggle);
        QVERIFY(!bar->inputRow()->isVisible());
        QVERIFY(bar->beforeRow()->isVisible());

        // The host's row opens the bar; the field takes the focus only after the delay.
        QVERIFY(tapOn(article(page)->writeBox()));
        QVERIFY(bar->isOpen());
        QVERIFY(bar->inputRow()->isVisible());
        QVERIFY(!bar->beforeRow()->isVisible());
        // Checked in the same turn of the event loop as the tap, so this fails if the focus step
        // ever stops being delayed.
        QVERIFY(!bar->field()->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(bar->field()->hasFocus(), 1000);
        QVERIFY(bar->focusNode()->hasFocus());

        // The result is true for an open bar, whether the call leaves it open or closes it.
        // Closing a bar that is already closed gives false.
        QCOMPARE(page->toggle(true), true);
        QCOMPARE(page->toggle(false), true);
        QVERIFY(bar->beforeRow()->isVisible());
        QVERIFY(!bar->field()->hasFocus());
        QCOMPARE(page->toggle(false), false);

        // Two quick calls end in the latest state.
        page->toggle(true);
        // The close comes before the focus delay has passed. Waiting three delays shows that the
        // pending focus step does not put the cursor into a closed bar.
        page->toggle(false);
        QTest::qWait(InputContainer::kFocusDelayMs * 3);
        QVERIFY(!bar->field()->hasFocus());
        QVERIFY(!bar->isOpen());
    }

    void withoutBeforeChildTheInputAlwaysShows() {
        auto* page = new ArticleHostPage;
        // Set before openHost(), because the first build reads it.
        page->withBeforeChild = false;
        openHost(page);
        InputContainer* bar = article(page)->bar();
        QVERIFY(bar->inputRow()->isVisible());
        // Visible and open are separate states here: the input row shows although the bar never
        // counts as open.
        QCOMPARE(page->toggle(false), false);
        QVERIFY(bar->inputRow()->isVisible());
        QVERIFY(!bar->isOpen());
    }

    void typedTextSurvivesRebuilds() {
        auto* page = openHost(new ArticleHostPage);
        InputContainer* bar = article(page)->bar();
        page->toggle(true);
        QTRY_VERIFY(bar->field()->hasFocus());
        typeText(bar->field(), QStringLiteral("写到一半的评论"));
        // Read after opening, so builds that happened up to this point do not disturb the count of
        // three.
        const int builds = page->state()->buildCount();
        for (int i = 0; i < 3; ++i) {
            page->state()->setState();
            // Gives every setState() its own turn of the event loop, so three calls are seen as
            // three builds.
            QTest::qWait(10);
        }
        QCOMPARE(page->state()->buildCount(), builds + 3);
        // The same object has to come back: a new bar would start with an empty field and lose the
        // half-written comment.
        QCOMPARE(article(page)->bar(), bar);
        QCOMPARE(bar->text(), QStringLiteral("写到一半的评论"));
        // Closing and opening keeps it too; only a send empties the field.
        page->toggle(false);
        page->toggle(true);
        QCOMPARE(bar->text(), QStringLiteral("写到一半的评论"));
    }

    void enterBreaksTheLineCtrlEnterSends() {
        auto* page = openHost(new ArticleHostPage);
        InputContainer* bar = article(page)->bar();
        page->toggle(true);
        QTRY_VERIFY(bar->field()->hasFocus());
        QCOMPARE(bar->field()->visibleLines(), 1);
        // The height of one line is the measure for the growth check below.
        const int oneLine = bar->field()->height();
        typeText(bar->field(), QStringLiteral("第一行"));
        // Return without a modifier adds a line break and sends nothing. The keypad's Enter
        // further down has to behave the same way.
        QTest::keyClick(bar->field(), Qt::Key_Return);
        typeText(bar->field(), QStringLiteral("第二行"));
        QVERIFY(page->sent.isEmpty());
        QCOMPARE(bar->field()->visibleLines(), 2);
        QVERIFY(bar->field()->height() > oneLine);
        // The field stops growing at two lines.
        QTest::keyClick(bar->field(), Qt::Key_Enter);
        typeText(bar->field(), QStringLiteral("第三行 "));
        QCOMPARE(bar->field()->visibleLines(), 2);

        QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ControlModifier);
        // The trailing space after the third line is part of the expected text: the field's
        // content is handed over untrimmed, and all three lines arrive although two are visible.
        QCOMPARE(page->sent, QList<QString>{QStringLiteral("第一行\n第二行\n第三行 ")});
        QCOMPARE(bar->text(), QString());
        QCOMPARE(bar->field()->visibleLines(), 1);
        // Sending leaves the bar open: the host decides when it closes.
        QVERIFY(bar->isOpen());

        // The send icon hands over an empty field too.
        QVERIFY(tapOn(bar->sendButton()));
        // The second entry is an empty string, so a host has to be ready to receive one.
        QCOMPARE(page->sent.size(), 2);
        QCOMPARE(page->sent.last(), QString());
    }

    void contentTapsThatNoControlTakes() {
        auto* page = openHost(new ArticleHostPage);
        InputContainer* bar = article(page)->bar();
        QPushButton* like = article(page)->likeButton();
        int likes = 0;
        connect(like, &QPushButton::clicked, [&] { ++likes; });
        // The content is the scroll area that body() returned.
        auto* area = qobject_cast<QScrollArea*>(bar->content());
        QVERIFY(area);
        // The button lies below twelve paragraphs. tapOn() would not notice that it is scrolled
        // out of view, so it is brought into view first.
        area->ensureWidgetVisible(like);
        QTest::qWait(20);
        QVERIFY(tapOn(like));
        QCOMPARE(likes, 1);
        QCOMPARE(page->outsideTaps, 0);
        QWidget* viewport = area->viewport();
        // Five pixels from the right edge lies inside the 20-pixel margin of the body, so no label
        // or button is under the pointer and the tap counts as an outside one.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 5, 5));
        QCOMPARE(page->outsideTaps, 1);
        // A tap on the bar itself is not a tap on the content.
        QTest::mouseClick(bar->beforeRow(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(page->outsideTaps, 1);
    }

    void avatarOrPicturePicker() {
        UserModel user;
        // The user is set before the bar is built, so the first check covers the starting picture.
        user.thumb = files() + "/img/avatar/1.jpg";
        BaseStore::instance().setUser(user);
        auto* page = new ArticleHostPage;
        page->withBeforeChild = false;
        openHost(page);
        InputContainer* bar = article(page)->bar();
        QVERIFY(!bar->picker());
        QCOMPARE(bar->avatar()->url(), user.thumb);
        QCOMPARE(bar->avatar()->radius(), DesktopExtension::w(15));
        // Changes the user while the bar is showing. The avatar has to follow the store without
        // the test asking for a rebuild.
        user.thumb.clear();
        BaseStore::instance().setUser(user);
        QCOMPARE(bar->avatar()->url(), QString());
        // Called by hand because this test opens a second window. It destroys the first page, so
        // `bar` must not be used until it is assigned again below.
        cleanup();

        auto* withPicker = new ArticleHostPage;
        withPicker->withBeforeChild = false;
        int picks = 0;
        // Setting this callback is what makes the bar show a picture picker in place of the
        // avatar.
        withPicker->extra.onSelectPicComplete = [&] { ++picks; };
        openHost(withPicker);
        bar = article(withPicker)->bar();
        QVERIFY(!bar->avatar());
        QVERIFY(tapOn(bar->picker()));
        QCOMPARE(picks, 1);
    }

    // ---- the photo bar ----

    void picturesUploadAndSendInKeyOrder() {
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        QVERIFY(bar->header()->isVisible());
        QVERIFY(!bar->panel()->isVisible());
        page->toggle(true);
        QVERIFY(bar->panel()->isVisible());
        QVERIFY(bar->mediaArea()->isVisible());
        // With nothing attached the list is an empty array, not an empty string.
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));

        const PickedFile first = picture("wide.png", 40, 30, "PNG");
        // Has a picture's name but no picture data. It is uploaded all the same, and since no size
        // can be read from it, the expected JSON carries 100 by 100.
        const PickedFile broken = writeFile("broken.jpg", QByteArray(3000, '\x5a'));
        const PickedFile third = picture("tall.jpg", 12, 20, "JPG");

        // Picking closes the panel; a success opens it again with the new tile.
        m_picks = {first};
        QVERIFY(tapOn(bar->addTile()));
        QVERIFY(!bar->isOpen());
        // The picker answers from a timer, so the busy overlay appears a little after the tap.
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(int(bar->medias().size()), 1, 15000);
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QVERIFY(bar->isOpen());
        QCOMPARE(m_pickKinds, QList<FilePicker::Kind>{FilePicker::Kind::Picture});

        QVERIFY(addThroughTile(bar, broken));
        QTRY_COMPARE(int(bar->medias().size()), 2);
        QVERIFY(addThroughTile(bar, third));
        QTRY_COMPARE(int(bar->medias().size()), 3);
        // Full: no add tile; removing one brings it back.
        QVERIFY(!bar->addTile());
        QCOMPARE(bar->deleteMarks().size(), 3);
        // Removes the third picture, which is why the expected JSON below holds the first two
        // alone. The removal is local: the log still has three uploads.
        QVERIFY(tapOn(bar->deleteMarks()[2]));
        QCOMPARE(int(bar->medias().size()), 2);
        QVERIFY(bar->addTile());

        const auto entries = m_server->log().entriesFor(UploadRoutes::kImagePath);
        QCOMPARE(entries.size(), size_t(3));
        // The server recomputes the signature and notes the outcome, so a wrong key or field order
        // would show up here.
        for (const Json& e : entries)
            QCOMPARE(e["sign_ok"], Json(true));

        typeText(bar->field(), QStringLiteral("两张照片"));
        QVERIFY(tapOn(bar->sendButton()));
        QCOMPARE(page->sent.size(), 1);
        QCOMPARE(page->sent[0].text, QStringLiteral("两张照片"));
        // The server stores a file under the MD5 of its bytes and keeps the extension of the
        // original name.
        const QString path1 = "/upload/img/" + md5Hex(readAll(first)) + ".png";
        const QString path2 = "/upload/img/" + md5Hex(readAll(broken)) + ".jpg";
        // Compared as text, not as parsed JSON, because the order of the keys is part of what is
        // tested. %1 and %3 are the two stored paths, and %2 is the server address put in front of
        // them for the cover.
        const QString expected =
            QStringLiteral(R"([{"media_url":"%1","cover":"%2%1","thumb_width":40,)"
                           R"("thumb_height":30,"type":1},{"media_url":"%3","cover":"%2%3",)"
                           R"("thumb_width":100,"thumb_height":100,"type":1}])")
                .arg(path1, files(), path2);
        QCOMPARE(page->sent[0].media, expected);
        // Sent: closed and empty.
        QVERIFY(!bar->isOpen());
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));
        QCOMPARE(bar->field()->toPlainText(), QString());

        // An empty send hands over "[]".
        page->toggle(true);
        QVERIFY(tapOn(bar->sendButton()));
        QCOMPARE(page->sent.size(), 2);
        QCOMPARE(page->sent[1].media, QStringLiteral("[]"));
    }

    // The first two rows are small files, so it must be the name that gets them refused. The other
    // two have an accepted name and are one byte over the limit: 104857601 bytes for a video and
    // 1024001 for a picture.
    void refusedBeforeAnyRequest_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("mov") << true << "clip.mov" << qint64(4096) << "qxzmpf";
        QTest::newRow("no extension") << true << "clip" << qint64(4096) << "qxzmpf";
        QTest::newRow("video over 100 MiB")
            << true << "huge.mp4" << qint64(100) * 1024 * 1024 + 1 << "qxzbmbv";
        QTest::newRow("picture over 1000 KiB")
            << false << "big.png" << qint64(1000) * 1024 + 1 << "qxzbkbp";
    }

    void refusedBeforeAnyRequest() {
        QFETCH(bool, video);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, toastKey);
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        // A new bar starts in picture mode, so just the video rows need the switch.
        if (video)
            QVERIFY(tapOn(bar->videoModeRow()));
        QCOMPARE(bar->pictureMode(), !video);
        m_picks = {sparseFile(name, size)};
        QVERIFY(tapOn(bar->addTile()));
        QTRY_VERIFY(!toastText().isEmpty());
        QCOMPARE(toastText(), Utils::txt(toastKey));
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        // Leaves time for a late request to reach the log before the count is checked.
        QTest::qWait(100);
        QCOMPARE(uploadRequests(), size_t(0));
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));
    }

    void videoInCapitalsUploads() {
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        QVERIFY(tapOn(bar->videoModeRow()));
        // One video fills the list, so the add tile is gone after a single upload.
        QCOMPARE(bar->mediaLimit(), 1);
        QFile demo(QStringLiteral(STANDIN_MEDIA_DIR "/demo.mp4"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        // The bytes are those of a real video; the capitals in the extension are what is being
        // tested.
        m_picks = {writeFile("CLIP.MP4", demo.readAll())};
        QVERIFY(tapOn(bar->addTile()));
        QTRY_COMPARE_WITH_TIMEOUT(int(bar->medias().size()), 1, 15000);
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        const Json& media = bar->medias()[0];
        QVERIFY(QString::fromStdString(media["media_url"].get<std::string>())
                    .startsWith("/upload/mp4/"));
        // A video entry has an empty cover, a size of 1600 by 900 and type 2, where a picture has
        // type 1 and its own size.
        QCOMPARE(media["cover"], Json(""));
        QCOMPARE(media["thumb_width"], Json(1600));
        QCOMPARE(media["thumb_height"], Json(900));
        QCOMPARE(media["type"], Json(2));
        QVERIFY(!bar->addTile());
        const auto entries = m_server->log().entriesFor(UploadRoutes::kVideoPath);
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0]["sign_ok"], Json(true));

        // A mode switch, even to the same mode, drops the uploaded media.
        QVERIFY(tapOn(bar->videoModeRow()));
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));
        // The tile returns because the switch emptied the list.
        QVERIFY(bar->addTile());
    }

    void slowVideoShowsProgressAndCancelAborts() {
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        QVERIFY(tapOn(bar->videoModeRow()));
        // 60 MiB stays under the 100 MiB limit, so the size check passes, and it is large enough
        // for several progress steps before the upload ends.
        const qint64 size = qint64(60) * 1024 * 1024;
        m_picks = {sparseFile("slow.mp4", size)};
        QVERIFY(tapOn(bar->addTile()));
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 1);
        // Found through the window, because the overlay layer was installed there by openHost().
        XFileProgressToast* toast = m_window->findChild<XFileProgressToast*>();
        QVERIFY(toast);
        // Before the first progress report the label has no percentage.
        QCOMPARE(toast->label(), Utils::txt("scz"));

        // Cancel once the percentage has been seen to rise.
        QList<int> percents;
        // Matches the label text, a space and a whole percentage, such as "37%", and captures the
        // digits.
        QRegularExpression pattern(QStringLiteral("^%1 (\\d+)%$").arg(Utils::txt("scz")));
        connect(toast, &XFileProgressToast::labelChanged, toast, [&](const QString& label) {
            const auto match = pattern.match(label);
            QVERIFY2(match.hasMatch(), qPrintable(label));
            percents << match.captured(1).toInt();
            // The click happens inside the signal handler, during the third report. Testing for
            // exactly 3 keeps it to one click.
            if (percents.size() == 3)
                QTest::mouseClick(toast->cancelBar(), Qt::LeftButton);
        });
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, 20000);
        // Still three after the overlay closed, so no further progress was reported once cancel
        // was pressed.
        QCOMPARE(percents.size(), 3);
        // Strictly rising values also mean that the same percentage is not announced twice in a
        // row.
        QVERIFY(percents[0] < percents[1] && percents[1] < percents[2]);
        QVERIFY(percents[2] < 100);

        // The stand-in saw the body end early; no result reaches the bar afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->log().entriesFor(UploadRoutes::kVideoPath).empty(),
                                 10000);
        const Json entry = m_server->log().entriesFor(UploadRoutes::kVideoPath).back();
        // Stays 0 if the log entry has no video field, which still counts as less than the full
        // file.
        qint64 received = 0;
        for (const Json& field : entry["fields"])
            if (field["name"] == "video")
                received = field["size"].get<qint64>();
        QVERIFY2(received < size, qPrintable(QString::number(received)));
        // Half a second for a late reply. A cancelled upload must add no media and show no toast,
        // not even one for a failure.
        QTest::qWait(500);
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));
        QCOMPARE(toastText(), QString());
    }

    // A refusal carries a message after the colon, and that message has to appear in the toast. A
    // 502 or an HTML page gives no usable message, so the toast falls back to "failed".
    void failuresShowTheToast_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("toast");
        QTest::newRow("picture refused") << false << "refusal:图片审核未通过"
                                         << "图片审核未通过";
        QTest::newRow("picture without reply") << false << "http502"
                                               << "failed";
        QTest::newRow("picture not JSON") << false << "html"
                                          << "failed";
        QTest::newRow("video refused") << true << "refusal:视频格式不支持"
                                       << "视频格式不支持";
        QTest::newRow("video without reply") << true << "http502"
                                             << "failed";
    }

    void failuresShowTheToast() {
        QFETCH(bool, video);
        QFETCH(QString, fault);
        QFETCH(QString, toast);
        const char* path = video ? UploadRoutes::kVideoPath : UploadRoutes::kImagePath;
        const auto parsed = Fault::parse(fault.toStdString());
        QVERIFY(parsed);
        // The fault is tied to the one route under test and stays until init() clears it.
        m_server->faults().set(path, *parsed);
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        if (video) {
            QVERIFY(tapOn(bar->videoModeRow()));
            // These bytes are no video, but the name and size pass the bar's own checks, so the
            // request does reach the server.
            m_picks = {writeFile("clip.mp4", QByteArray(5000, 'v'))};
        } else {
            m_picks = {picture("a.png", 8, 8, "PNG")};
        }
        QVERIFY(tapOn(bar->addTile()));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), toast, 15000);
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));
    }

    void picturesByPasteAndDrop() {
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        QTRY_VERIFY(bar->field()->hasFocus());

        QImage shot(64, 48, QImage::Format_RGB32);
        shot.fill(Qt::darkGreen);
        // The clipboard holds an image and no text. Pasting has to start an upload and leave the
        // field empty.
        QApplication::clipboard()->setImage(shot);
        bar->field()->paste();
        QTRY_COMPARE_WITH_TIMEOUT(int(bar->medias().size()), 1, 15000);
        QCOMPARE(bar->medias()[0]["thumb_width"], Json(64));
        QCOMPARE(bar->field()->toPlainText(), QString());

        const PickedFile dropped = picture("dropped.png", 30, 30, "PNG");
        // The drag events borrow this object and do not take it over, so the test deletes it at
        // the end.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(dropped.path)});
        const QPoint at = bar->panel()->geometry().center();
        // Drag and drop are played by hand: the enter event has to be accepted first, as a drop
        // follows only on an accepted drag.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE_WITH_TIMEOUT(int(bar->medias().size()), 2, 15000);
        // One upload from the paste and one from the drop.
        QCOMPARE(m_server->log().entriesFor(UploadRoutes::kImagePath).size(), size_t(2));

        // The same checks: a picture over the limit is refused with its toast.
        const PickedFile big = sparseFile("big.png", qint64(1000) * 1024 + 1);
        // True means that the bar has taken the picture on, not that it will be uploaded: the size
        // check refuses it afterwards with a toast.
        QVERIFY(bar->takePicture(big));
        QTRY_COMPARE(toastText(), Utils::txt("qxzbkbp"));
        QCOMPARE(m_server->log().entriesFor(UploadRoutes::kImagePath).size(), size_t(2));

        // In video mode a pasted picture is neither uploaded nor pasted as text.
        QVERIFY(tapOn(bar->videoModeRow()));
        // False here, because video mode takes no pictures. The switch has also dropped the two
        // uploaded ones, hence the empty list below.
        QVERIFY(!bar->takePicture(dropped));
        bar->field()->setFocus();
        bar->field()->paste();
        QTest::qWait(200);
        QCOMPARE(bar->mediaJson(), QStringLiteral("[]"));
        QCOMPARE(bar->field()->toPlainText(), QString());
        QCOMPARE(m_server->log().entriesFor(UploadRoutes::kImagePath).size(), size_t(2));
        delete mime;
    }

    void repliesCarryNoMedia() {
        auto* page = new PostHostPage;
        // Read during the first build, so it is set before the page is opened.
        page->attachments = false;
        openHost(page);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        QVERIFY(bar->panel()->isVisible());
        // Without attachments these widgets are not created at all, so the getters give null
        // rather than a hidden widget.
        QVERIFY(!bar->mediaArea());
        QVERIFY(!bar->pictureModeRow());
        QVERIFY(bar->sendButton()->isVisible());
        QVERIFY(!bar->takePicture(picture("x.png", 4, 4, "PNG")));
        typeText(bar->field(), QStringLiteral("回复"));
        QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(page->sent.size(), 1);
        QCOMPARE(page->sent[0].text, QStringLiteral("回复"));
        // The host still receives an empty array, so it can treat replies and posts alike.
        QCOMPARE(page->sent[0].media, QStringLiteral("[]"));
    }

    void contentTapClosesThePhotoPanel() {
        auto* page = openHost(new PostHostPage);
        InputPhotoContainer* bar = photoBar(page);
        page->toggle(true);
        typeText(bar->field(), QStringLiteral("草稿"));
        auto* area = qobject_cast<QScrollArea*>(bar->findChild<QScrollArea*>());
        QVERIFY(area);
        // This point lies inside the margins of the body, clear of its labels and button.
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!bar->isOpen());
        QCOMPARE(page->outsideTaps, 1);
        QVERIFY(bar->header()->isVisible());
        // A rebuild while the panel is closed must not cost the draft either.
        page->state()->setState();
        QTest::qWait(10);
        page->toggle(true);
        QCOMPARE(bar->field()->toPlainText(), QStringLiteral("草稿"));
    }

    // ---- the progress overlay ----

    void progressLabel_data() {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // 379 of 1000 is 37.9 percent and has to show as 37.
        QTest::newRow("rounded down") << qint64(379) << qint64(1000) << 37;
        QTest::newRow("start") << qint64(0) << qint64(5) << 0;
        QTest::newRow("all") << qint64(5) << qint64(5) << 100;
        // The counts do not fit into 32 bits, and the true value is just under 50 percent, so this
        // row catches both an overflow and rounding up.
        QTest::newRow("large files") << qint64(4'000'000'000) << qint64(8'000'000'001) << 49;
    }

    void progressLabel() {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(XFileProgressToast::progressLabel(sent, total),
                 Utils::txt("scz") + " " + QString::number(percent) + "%");
    }

    // A null code stands for both a refusal and a cancel. Status 0 leaves the server's normal
    // answer in place, while 403 makes it refuse.
    void presignedPut_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<Json>("code");
        QTest::newRow("stored") << 0 << false << Json(200);
        QTest::newRow("refused") << 403 << false << Json();
        QTest::newRow("cancelled") << 0 << true << Json();
    }

    void presignedPut() {
        QFETCH(int, status);
        QFETCH(bool, cancel);
        QFETCH(Json, code);
        m_server->uploads().setMode(UploadRoutes::kPutPrefix, {status, cancel ? 3000 : 0});
        const QByteArray bytes(200000, 'p');
        const PickedFile file = writeFile("article.mp4", bytes);
        // The signed address stays valid for ten minutes, far longer than this test waits.
        const long long expires = QDateTime::currentSecsSinceEpoch() + 600;
        const QString url =
            q(UploadRoutes::presignedUrl(m_server->filesUrl(), "article-1.mp4", expires));
        QList<Json> results;
        int cancels = 0;
        // The overlay needs a window but no host page, so this one is made by hand. cleanup()
        // disposes of it like the others.
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        OverlayLayer::instance().install(m_window.get());
        m_window->show();
        auto* toast = new XFileProgressToast(
            file, url, QStringLiteral("article-1.mp4"),
            [&](const Json& result) {
                results << result;
                // The result handler is what closes the overlay here. The callbacks refer to local
                // variables, so the transfer has to be over before the test returns.
                Utils::closeAllLoading();
            },
            [&] { ++cancels; });
        OverlayLayer::instance().showLoading(toast, QColor(0, 0, 0, 178));
        if (cancel) {
            QTRY_VERIFY(toast->started());
            // Waits until the label shows progress, so the cancel hits a transfer that is under
            // way rather than one that has yet to begin.
            QTRY_VERIFY_WITH_TIMEOUT(toast->label() != Utils::txt("scz"), 10000);
            QTest::mouseClick(toast->cancelBar(), Qt::LeftButton);
            QCOMPARE(cancels, 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 15000);
        // The extra parentheses keep the macro from splitting the argument at the comma. A stored
        // file gives {"code":200}, the other two rows {"code":null}.
        QCOMPARE(results[0], (Json{{"code", code}}));
        QTest::qWait(100);
        // Exactly one result per transfer, also after a cancel, which calls the cancel handler and
        // still delivers a result.
        QCOMPARE(results.size(), 1);
        if (!cancel) {
            // The log path uses the object name from the signed address, article-1.mp4, not the
            // local file name article.mp4.
            const auto entries = m_server->log().entriesFor("/r2/article-1.mp4");
            QCOMPARE(entries.size(), size_t(1));
            QCOMPARE(entries[0]["size"], Json(bytes.size()));
        }
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the generated meta-object code, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_MAIN(TestFrameInputs)
#include "test_frame_inputs.moc"
