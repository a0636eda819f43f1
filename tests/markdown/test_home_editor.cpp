// The article editor: the publish checks in order, the cover upload and its removal, the tag
// chips, what is sent, the preview with the tags, and the sample link, against the stand-in over
// real TLS.
#include "home/home_editor_page.h"
#include "images/netimage_tool.h"
#include "markdown/markdown_sample.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "publish_test_support.h"
#include "widgets/pill_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>

using PublishTest::Fixture;
using ShellTest::q;
using ShellTest::tap;

// Each test works the page through its widgets, found by object name, on a split view that init()
// builds anew with a plain label at the bottom. Renaming an object in the editor therefore breaks
// these tests at run time, not when they are compiled.
class TestHomeEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void publishChecksRunInOrderThenSend();
    void coverUploadRemovalAndFailure();
    void tagDialogAndChips();
    void previewSendsTheTagsInOrder();
    void sampleLinkOnTheBar();
    void keyAfterADialogLeavesTheTitle_data();
    void keyAfterADialogLeavesTheTitle();

private:
    HomeEditorPageState* openEditor();
    void uploadCover(HomeEditorPageState* s);
    void addTag(HomeEditorPageState* s, const QString& text);
    static QStringList chips(HomeEditorPageState* s);

    Fixture m_fx;
    SplitView* m_split = nullptr;
    QPointer<QLabel> m_bottom;
};

// A failed check here makes QtTest skip the test functions, so none runs without the server.
void TestHomeEditor::initTestCase() {
    QVERIFY(m_fx.start(1));
}

// The order counts: resetAll() clears the token and the stored user, so logIn() has to follow it,
// and both come before a page is built.
void TestHomeEditor::init() {
    m_fx.resetAll();
    m_fx.logIn("lin_xiaoyu");
    m_split = new SplitView;
    m_bottom = new QLabel(QStringLiteral("tab"));
    m_split->setSecondary(m_bottom);
    m_fx.show(m_split);
}

// The installed picker captures the fixture, so it is taken out before the fixture stops.
void TestHomeEditor::cleanupTestCase() {
    FilePicker::setPicker({});
    m_fx.stop();
}

// The state of the page may appear some time after the push, so this waits for it. QTRY_VERIFY
// leaves its function with a bare return, which a function returning a pointer can't contain; the
// lambda gives it a void function to leave.
HomeEditorPageState* TestHomeEditor::openEditor() {
    auto* page = new HomeEditorPage;
    m_split->push(page);
    [&] { QTRY_VERIFY(page->state()); }();
    return static_cast<HomeEditorPageState*>(page->state());
}

// Needs an editor without a cover: a path already set would end the wait before the new upload was
// done. The file is queued before the tap because the picker takes it from the queue as it opens.
void TestHomeEditor::uploadCover(HomeEditorPageState* s) {
    m_fx.picks.push_back(m_fx.picture(QStringLiteral("cover.png")));
    tap(s->findChild<QWidget*>(QStringLiteral("coverPicker")));
    QTRY_VERIFY_WITH_TIMEOUT(!s->coverPath().isEmpty(), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
}

// The dialog must stand right after the tap, while its focus and its closing are waited for. No
// other pop-up of the editor may be open, or the last wait would run out.
void TestHomeEditor::addTag(HomeEditorPageState* s, const QString& text) {
    tap(s->findChild<QWidget*>(QStringLiteral("tagAdd")));
    QCOMPARE(Fixture::topDialogName(), QStringLiteral("tagDialog"));
    auto* field = Fixture::topDialog()->findChild<QLineEdit*>(QStringLiteral("tagField"));
    QTRY_VERIFY(field->window()->focusWidget() == field);
    field->insert(text);
    tap(Fixture::topDialog()->findChild<QAbstractButton*>(QStringLiteral("tagConfirm")));
    QTRY_VERIFY(!Fixture::topDialog());
}

QStringList TestHomeEditor::chips(HomeEditorPageState* s) {
    QStringList out;
    const auto all = s->findChild<QWidget*>(QStringLiteral("tagRow"))
                         ->findChildren<QWidget*>(QStringLiteral("tagChip"));
    for (QWidget* chip : all)
        out << chip->property("tag").toString();
    return out;
}

// Fills in title, body, cover and tags one at a time and taps publish before each, so the toast
// shows which check comes first among those still failing.
void TestHomeEditor::publishChecksRunInOrderThenSend() {
    HomeEditorPageState* s = openEditor();
    QPointer<QWidget> page = s->widget();
    QCOMPARE(s->title(), Utils::txt(QStringLiteral("fbwzbjq")));
    auto* publish = s->findChild<QAbstractButton*>(QStringLiteral("publishButton"));
    QCOMPARE(publish->text(), Utils::txt(QStringLiteral("fbtz")));
    // The toast must hold the text straight after the tap, so these refusals can't depend on a
    // reply from the server.
    const auto expectToast = [&](const char* key) {
        tap(publish);
        QCOMPARE(Fixture::toastText(), Utils::txt(QString::fromLatin1(key)));
    };
    expectToast("qtxxbt");
    // A title of blanks passes.
    s->findChild<QLineEdit*>(QStringLiteral("titleField"))->insert(QStringLiteral("  "));
    expectToast("qtxwznr");
    s->controller()->setPlainText(QStringLiteral("正文"));
    QCOMPARE(s->body(), QStringLiteral("正文"));
    expectToast("srhffm");
    uploadCover(s);
    expectToast("qtjibq");
    QCOMPARE(m_fx.requests("/api/usercontents/create_update").size(), size_t(0));
    addTag(s, QStringLiteral("a"));
    addTag(s, QStringLiteral("a"));
    QCOMPARE(chips(s), QStringList({"a", "a"}));

    // One loading overlay stands from the tap on and is gone again by the time the dialog appears.
    tap(publish);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::instance().topDialog(), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    const auto sent = m_fx.requests("/api/usercontents/create_update");
    QCOMPARE(sent.size(), size_t(1));
    const Json& p = sent[0]["params"];
    // The tags travel as one string holding JSON text, not as a JSON array: a Json built from a C
    // string is a string value.
    QCOMPARE(p["tags"], Json("[\"a\",\"a\"]"));
    QCOMPARE(p["title"], Json("  "));
    QCOMPARE(p["body"], Json("正文"));
    // The stored path as the upload returned it, without the image base.
    QCOMPARE(p["cover"], Json(s->coverPath().toStdString()));
    QVERIFY(s->coverPath().startsWith(QLatin1String(UploadRoutes::kImageStore)));
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    QVERIFY(!dialog->cancelPill());
    QCOMPARE(dialog->confirmPill()->text(), Utils::txt(QStringLiteral("quren")));
    // The dialog alone does not close the editor. The confirm does, and the label is on top again
    // after it.
    QVERIFY(page);
    dialog->confirm();
    QTRY_VERIFY(!page);
    QCOMPARE(m_split->topPage(), m_bottom.data());
}

void TestHomeEditor::coverUploadRemovalAndFailure() {
    HomeEditorPageState* s = openEditor();
    uploadCover(s);
    auto* picture = s->findChild<NetImageTool*>(QStringLiteral("coverPicture"));
    QVERIFY(picture);
    // The address of the picture is the image base and the stored path joined as they stand, with
    // no separator added.
    QCOMPARE(picture->url(), AppGlobal::imgBase + s->coverPath());
    tap(s->findChild<QWidget*>(QStringLiteral("coverDelete")));
    QCOMPARE(s->coverPath(), QString());
    QTRY_VERIFY(s->findChild<QWidget*>(QStringLiteral("coverPicker")));

    // An upload without a reply closes the overlay, says "failed" and keeps the cover as it was.
    m_fx.server->faults().set(UploadRoutes::kImagePath, Fault::of(Fault::Kind::BadGateway));
    m_fx.picks.push_back(m_fx.picture(QStringLiteral("again.png")));
    tap(s->findChild<QWidget*>(QStringLiteral("coverPicker")));
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::toastText(), QStringLiteral("failed"), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QCOMPARE(s->coverPath(), QString());
    // A cancelled pick does nothing.
    tap(s->findChild<QWidget*>(QStringLiteral("coverPicker")));
    // This is the third pick, after cover.png and again.png. The queue is empty by now, so the
    // fixture's picker answers with no file.
    QTRY_COMPARE(m_fx.picked.size(), 3);
    // The kind is recorded as the picker opens, and the answer follows from a zero timer. The
    // short wait lets that answer arrive before the overlay is checked.
    QTest::qWait(20);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
}

void TestHomeEditor::tagDialogAndChips() {
    HomeEditorPageState* s = openEditor();
    // Confirming an empty field closes the dialog and adds nothing.
    addTag(s, QString());
    QVERIFY(s->tags().isEmpty());
    // Sixteen characters typed keep fifteen; blanks are a tag of their own.
    addTag(s, QStringLiteral("abcdefghijklmnop"));
    addTag(s, QStringLiteral("  "));
    addTag(s, QStringLiteral("x"));
    addTag(s, QStringLiteral("x"));
    QCOMPARE(s->tags(), QStringList({"abcdefghijklmno", "  ", "x", "x"}));
    QCOMPARE(chips(s), s->tags());
    // Removing one of two equal tags leaves one chip of that text.
    const auto all = s->findChild<QWidget*>(QStringLiteral("tagRow"))
                         ->findChildren<QWidget*>(QStringLiteral("tagChip"));
    tap(all.at(3)->findChild<QWidget*>(QStringLiteral("tagClose")));
    QCOMPARE(s->tags(), QStringList({"abcdefghijklmno", "  ", "x"}));
    QTRY_COMPARE(chips(s), s->tags());
    // The label of the field is ours: no service is waited for.
    addTag(s, QStringLiteral("y"));
    tap(s->findChild<QWidget*>(QStringLiteral("tagAdd")));
    auto* label = Fixture::topDialog()->findChild<QLabel*>(QStringLiteral("tagFieldLabel"));
    QCOMPARE(label->text(), QStringLiteral("文本"));
    // The confirm button is full red while held down and lighter otherwise, as on screen.
    auto* confirm = Fixture::topDialog()->findChild<QAbstractButton*>(QStringLiteral("tagConfirm"));
    QWidget* window = confirm->window();
    // The point lies a tenth in from the left edge at half height, so the pixel shows the button's
    // ground rather than a text around its centre.
    const QPoint ground =
        confirm->mapTo(window, QPoint(confirm->width() / 10, confirm->height() / 2));
    const auto shown = [&] { return QColor(window->grab().toImage().pixel(ground)); };
    // The resting colour is the pressed one at four fifths over white: red 0.8 * 246 + 0.2 * 255 =
    // 247.8, green 0.8 * 74 + 51 = 110.2, blue 0.8 * 82 + 51 = 116.6. These give the 248, 110 and
    // 117 compared below.
    const QColor resting = shown();
    QTest::mousePress(confirm, Qt::LeftButton, {}, confirm->rect().center());
    const QColor pressed = shown();
    // Released outside the button, the press makes no click, so the dialog stays open for the
    // checks that follow.
    QTest::mouseRelease(confirm, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(pressed.rgb(), QColor::fromRgba(0xFFF64A52).rgb());
    // Four fifths of the red over the dialog's white.
    QVERIFY(std::abs(resting.red() - 248) <= 2 && std::abs(resting.green() - 110) <= 3 &&
            std::abs(resting.blue() - 117) <= 3);
    QCOMPARE(shown(), resting);
    // A tap outside closes it without adding.
    QTest::mouseClick(Fixture::topDialog(), Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(!Fixture::topDialog());
    QCOMPARE(s->tags().size(), 4);
}

// With everything empty the toast is the one for the body, where publish complains of the title
// first. The preview later goes through with no cover set.
void TestHomeEditor::previewSendsTheTagsInOrder() {
    HomeEditorPageState* s = openEditor();
    auto* preview = s->findChild<QAbstractButton*>(QStringLiteral("previewButton"));
    tap(preview);
    QCOMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("qtxwznr")));
    addTag(s, QStringLiteral("x"));
    addTag(s, QStringLiteral("y"));
    s->controller()->setPlainText(QStringLiteral("# 标题\n\n**粗体**"));
    s->findChild<QLineEdit*>(QStringLiteral("titleField"))->insert(QStringLiteral("T"));
    tap(preview);
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::topDialogName(), QStringLiteral("previewDialog"), 10000);
    const Json sent = m_fx.requests("/api/usercontents/preview")[0]["params"];
    QCOMPARE(sent["tags"], Json("[\"x\",\"y\"]"));
    QCOMPARE(sent["title"], Json("T"));
    QCOMPARE(sent["body"], Json("# 标题\n\n**粗体**"));
    QCOMPARE(Fixture::topDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             Utils::txt(QStringLiteral("wzyl")));
    // A refused preview opens nothing.
    QTest::mouseClick(Fixture::topDialog(), Qt::LeftButton, {}, QPoint(2, 2));
    // The old dialog must be gone first, or the check that the refused preview opens none would
    // find it.
    QTRY_VERIFY(!Fixture::topDialog());
    m_fx.server->faults().set("/api/usercontents/preview", Fault::refusal("预览失败"));
    tap(preview);
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::toastText(), QStringLiteral("预览失败"), 10000);
    QVERIFY(!Fixture::topDialog());
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
}

void TestHomeEditor::sampleLinkOnTheBar() {
    HomeEditorPageState* s = openEditor();
    QWidget* link = s->rightW();
    QVERIFY(link);
    QCOMPARE(link->objectName(), QStringLiteral("sampleLink"));
    tap(link);
    QCOMPARE(s->body(), MarkdownSample::text(AppGlobal::imgBase));
    // A body written since is replaced only after the writer confirms.
    s->controller()->setPlainText(QStringLiteral("mine"));
    tap(link);
    QVERIFY(OverlayLayer::instance().topDialog());
    OverlayLayer::instance().topDialog()->cancel();
    QCOMPARE(s->body(), QStringLiteral("mine"));
}

// Each row names the dialog and the widget that closes it. The word backdrop is no widget's name
// but stands for a click in the corner of the overlay.
void TestHomeEditor::keyAfterADialogLeavesTheTitle_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("close");
    QTest::newRow("link on a selection, confirmed") << "linkDialog"
                                                    << "linkConfirm";
    QTest::newRow("link on a selection, closed") << "linkDialog"
                                                 << "dialogClose";
    QTest::newRow("preview") << "previewDialog"
                             << "backdrop";
    QTest::newRow("video") << "videoDialog"
                           << "dialogClose";
    QTest::newRow("tag") << "tagDialog"
                         << "dialogClose";
}

// Closed, each dialog of the editor gives the keyboard back to where it was as it opened: a key
// typed next neither replaces the title nor lands in it.
void TestHomeEditor::keyAfterADialogLeavesTheTitle() {
    QFETCH(QString, dialog);
    QFETCH(QString, close);
    HomeEditorPageState* s = openEditor();
    QWidget* window = s->widget()->window();
    auto* title = s->findChild<QLineEdit*>(QStringLiteral("titleField"));
    title->setText(QStringLiteral("标题"));
    if (dialog == u"previewDialog")
        addTag(s, QStringLiteral("x"));
    QPlainTextEdit* body = s->toolView()->field();
    s->controller()->setPlainText(QStringLiteral("abc def"));
    QTRY_VERIFY(body->isVisible());
    body->setFocus();
    QTRY_VERIFY(window->focusWidget() == body);
    // This selects "def", so the link dialog opens with its text filled in and the focus in the
    // address field.
    Fixture::select(body, 4, 7);

    QWidget* opener = nullptr;
    if (dialog == u"linkDialog")
        opener = Fixture::button(s->toolView(), MarkdownType::link);
    else if (dialog == u"videoDialog")
        opener = Fixture::button(s->toolView(), MarkdownType::video);
    else if (dialog == u"previewDialog")
        opener = s->findChild<QWidget*>(QStringLiteral("previewButton"));
    else
        opener = s->findChild<QWidget*>(QStringLiteral("tagAdd"));
    QVERIFY(opener);
    // A click gives the keyboard to the first widget from the one clicked out that takes it on
    // a click.
    QWidget* had = body;
    // Worked out before the tap, which may move the focus. The test is for the ClickFocus bit,
    // which StrongFocus and WheelFocus contain and TabFocus does not. If no widget below the
    // window has it, the body is expected to keep the keyboard.
    for (QWidget* w = opener; w && !w->isWindow(); w = w->parentWidget())
        if (w->focusPolicy() & Qt::ClickFocus) {
            had = w;
            break;
        }
    tap(opener);
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::topDialogName(), dialog, 10000);
    AlertOverlay* open = Fixture::topDialog();
    if (close == u"linkConfirm") {
        auto* address = open->findChild<QLineEdit*>(QStringLiteral("linkAddress"));
        QTRY_VERIFY(window->focusWidget() == address);
        address->setText(QStringLiteral("https://a.example/x"));
        tap(open->findChild<QWidget*>(QStringLiteral("linkConfirm")));
    } else if (close == u"backdrop") {
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(2, 2));
    } else {
        tap(open->findChild<QWidget*>(close));
    }
    QTRY_VERIFY(!Fixture::topDialog());
    QCOMPARE(window->focusWidget(), had);
    // The key is sent to the window and not to a widget, so it reaches whatever holds the focus,
    // as a real key does.
    QTest::keyClick(window->windowHandle(), Qt::Key_Z);
    QCOMPARE(title->text(), QStringLiteral("标题"));
    // A line edit that gets the focus by Tab selects its whole text, and the next key would then
    // replace it.
    QVERIFY(!title->hasSelectedText());
    // The letter is expected in the body only if the body had the focus before, and its place
    // there is left open.
    if (had == body)
        QVERIFY(body->toPlainText().contains(u'z'));
}

// QTEST_MAIN creates the application the widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestHomeEditor)
#include "test_home_editor.moc"
