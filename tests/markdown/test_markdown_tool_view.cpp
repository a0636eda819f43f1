// The markdown toolbar: commands at the remembered selection, the link dialog, the picture
// upload and the video flow with the pre-signed PUT, against the stand-in over real TLS.
#include "inputs/file_picker.h"
#include "inputs/xfile_progress_toast.h"
#include "overlays/loading_overlay.h"
#include "publish_test_support.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

using PublishTest::Fixture;
using ShellTest::q;
using ShellTest::tap;

// The tables below have columns of these two types, which QVariant can hold only once they are
// declared as metatypes.
Q_DECLARE_METATYPE(MarkdownType)
Q_DECLARE_METATYPE(PublishRoutes::R2Info)

class TestMarkdownToolView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void commands_data();
    void commands();
    void caretNeverPlacedAppliesAtTheStart();
    void hostReplacementIsHeardAndCommandsStayInTheText();
    void linkDialog();
    void pictureUpload_data();
    void pictureUpload();
    void videoFlow_data();
    void videoFlow();
    void uploadInformationRefused();
    void cancellingASlowPutFreesTheEditor();
    void refusedVideoEndsTheFlow();
    void videoNames_data();
    void videoNames();

private:
    MarkDownToolView* makeView(const QString& text = {});
    // Runs the video flow up to the upload of `video`: the dialog, the cover, the video.
    void uploadCoverAndVideo(MarkDownToolView* view, const PickedFile& video);
    static QString rowText(const QString& row);

    Fixture m_fx;
    QPointer<QWidget> m_host;
    // Owned by the host widget that makeView() builds, so it may be used only while that host
    // lives.
    QTextDocument* m_doc = nullptr;
    QStringList m_heard;
};

void TestMarkdownToolView::initTestCase() {
    QVERIFY(m_fx.start(1));
}

// m_heard belongs to the test object, which serves every test and row, so texts heard in an
// earlier run must be dropped here.
void TestMarkdownToolView::init() {
    m_fx.resetAll();
    m_fx.logIn("lin_xiaoyu");
    m_heard.clear();
}

void TestMarkdownToolView::cleanupTestCase() {
    FilePicker::setPicker({});
    m_fx.stop();
}

// The view works on a document made here, so a test can change the text from outside as a host
// page would. Document and layout are children of the host, and the layout hands the view to it as
// well. Call it once per run: m_doc and m_host point to the latest host only.
MarkDownToolView* TestMarkdownToolView::makeView(const QString& text) {
    auto* host = new QWidget;
    m_host = host;
    m_doc = new QTextDocument(host);
    auto* layout = new QVBoxLayout(host);
    auto* view = new MarkDownToolView([this](const QString& t) { m_heard << t; }, text, m_doc,
                                      QStringLiteral("hint"), StyleTheme::font_black_31_14);
    layout->addWidget(view);
    m_fx.show(host);
    return view;
}

// A row's label bears the name of the row with "Text" behind it. With no dialog or label the
// result is an empty string, so a comparison fails instead of reading through a null pointer.
QString TestMarkdownToolView::rowText(const QString& row) {
    AlertOverlay* d = Fixture::topDialog();
    auto* label = d ? d->findChild<QLabel*>(row + QStringLiteral("Text")) : nullptr;
    return label ? label->text() : QString();
}

// The last column says whether the field has the keyboard after the command: it does where nothing
// was selected, so that typing goes on inside the markup, and does not where a selection was
// wrapped.
void TestMarkdownToolView::commands_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<MarkdownType>("type");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("focused");
    QTest::newRow("H1 on a selection inside a word")
        << "hello" << 3 << 5 << MarkdownType::title1 << "hel# lo" << 7 << false;
    QTest::newRow("bold at a caret")
        << "hello" << 5 << 5 << MarkdownType::bold << "hello****" << 7 << true;
    QTest::newRow("bold on a word")
        << "hello world" << 6 << 11 << MarkdownType::bold << "hello **world**" << 15 << false;
    QTest::newRow("bold on a word selected backwards")
        << "hello world" << 11 << 6 << MarkdownType::bold << "hello **world**" << 15 << false;
    QTest::newRow("code at a caret")
        << "ab" << 1 << 1 << MarkdownType::code << "a``````b" << 4 << true;
    QTest::newRow("list over two lines")
        << "a\nb" << 0 << 3 << MarkdownType::list << "- a\n- b" << 7 << false;
    // The emoji takes two units, so the caret stands at 3. Two asterisks are added and one is
    // stepped back over: 3 + 2 - 1 = 4.
    QTest::newRow("caret after an emoji")
        << QStringLiteral(u"x\U0001F600") << 3 << 3 << MarkdownType::italic
        << QStringLiteral(u"x\U0001F600**") << 4 << true;
}

void TestMarkdownToolView::commands() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(MarkdownType, type);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QFETCH(bool, focused);
    MarkDownToolView* view = makeView(text);
    QCOMPARE(view->field()->toPlainText(), text);
    Fixture::select(view->field(), anchor, position);
    // Base and extent keep the direction of the selection: selected backwards, "world" is
    // remembered as 11 and 6.
    QCOMPARE(view->lastBase(), anchor);
    QCOMPARE(view->lastExtent(), position);
    // Without this the field could still hold the focus from before, and the check on it below
    // would not show what the command did.
    view->field()->clearFocus();
    tap(Fixture::button(view, type));
    QCOMPARE(view->field()->toPlainText(), expected);
    QCOMPARE(view->field()->textCursor().position(), caret);
    QCOMPARE(view->field()->textCursor().hasSelection(), false);
    QCOMPARE(view->window()->focusWidget() == view->field(), focused);
    // The view must also report the changed text to its host, and the last report has to be the
    // final text.
    QCOMPARE(m_heard.last(), expected);
}

// With the caret untouched the command applies at offset 0: italic puts two asterisks before "abc"
// and leaves the caret between them, at 0 + 2 - 1 = 1.
void TestMarkdownToolView::caretNeverPlacedAppliesAtTheStart() {
    MarkDownToolView* view = makeView(QStringLiteral("abc"));
    // Every button stands in its cell of the one row, in command order, and is found by name.
    QWidget* last = Fixture::button(view, MarkdownType::video);
    // The layout has to be done before positions are compared, so this waits until the last button
    // has left the edge and is narrower than a tenth of the view.
    QTRY_VERIFY(last && last->x() > 0 && last->width() < view->width() / 10);
    int left = -1;
    for (int i = 0; i < kMarkdownTypeCount; ++i) {
        QWidget* b = Fixture::button(view, MarkdownType(i));
        QVERIFY2(b, qPrintable(MarkDownToolView::buttonName(MarkdownType(i))));
        QVERIFY(b->x() > left);
        // The buttons are square, give or take the one pixel that rounding a cell to whole pixels
        // can cost.
        QVERIFY2(std::abs(b->width() - b->height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(b->width()).arg(b->height())));
        left = b->x();
    }
    tap(Fixture::button(view, MarkdownType::italic));
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("**abc"));
    QCOMPARE(view->field()->textCursor().position(), 1);
}

// The remembered selection, 5 to 14, lies outside the new text of two characters. The command has
// to be brought back into the text; the test accepts either end of it, but no lost or broken
// characters.
void TestMarkdownToolView::hostReplacementIsHeardAndCommandsStayInTheText() {
    MarkDownToolView* view = makeView(QStringLiteral("long text here"));
    Fixture::select(view->field(), 5, 14);
    m_doc->setPlainText(QStringLiteral("xy"));
    QCOMPARE(m_heard.last(), QStringLiteral("xy"));
    tap(Fixture::button(view, MarkdownType::bold));
    const QString text = view->field()->toPlainText();
    QVERIFY2(text == u"****xy" || text == u"xy****", qPrintable(text));
}

// The dialog takes the selection as link text and puts the result in its place. It must stay open,
// with the field untouched, until both the text and the address are filled.
void TestMarkdownToolView::linkDialog() {
    MarkDownToolView* view = makeView(QStringLiteral("abc def"));
    Fixture::select(view->field(), 0, 3);
    tap(Fixture::button(view, MarkdownType::link));
    // It opens at once: no translation service is waited for.
    QCOMPARE(Fixture::topDialogName(), QStringLiteral("linkDialog"));
    AlertOverlay* dialog = Fixture::topDialog();
    auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("linkText"));
    auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("linkAddress"));
    QVERIFY(text && address);
    QCOMPARE(text->text(), QStringLiteral("abc"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("linkTextLabel"))->text(),
             QStringLiteral("文本"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("linkAddressLabel"))->text(),
             QStringLiteral("链接"));
    // The link text came from the selection, so the focus goes to the address, the field still
    // empty. Without a selection, further down, it goes to the text.
    QTRY_VERIFY(address->window()->focusWidget() == address);
    auto* confirm = dialog->findChild<QAbstractButton*>(QStringLiteral("linkConfirm"));
    // An empty address, then an emptied text: nothing is inserted and the dialog stays.
    tap(confirm);
    QCOMPARE(Fixture::topDialog(), dialog);
    address->setText(QStringLiteral("https://a.example/x"));
    text->clear();
    tap(confirm);
    QCOMPARE(Fixture::topDialog(), dialog);
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("abc def"));
    text->setText(QStringLiteral("abc"));
    tap(confirm);
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("[abc](https://a.example/x) def"));
    QTRY_VERIFY(!Fixture::topDialog());

    // With nothing selected the text field has the focus; the close mark inserts nothing.
    Fixture::select(view->field(), 0, 0);
    tap(Fixture::button(view, MarkdownType::link));
    dialog = Fixture::topDialog();
    QVERIFY(dialog);
    auto* textField = dialog->findChild<QLineEdit*>(QStringLiteral("linkText"));
    QTRY_VERIFY(textField->window()->focusWidget() == textField);
    tap(dialog->findChild<TapBox*>(QStringLiteral("dialogClose")));
    QTRY_VERIFY(!Fixture::topDialog());
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("[abc](https://a.example/x) def"));
}

// An empty fault leaves the server as it is, and an empty toast means the picture must arrive in
// the text. A refusal shows the server's own words, a 502 the fixed word "failed".
void TestMarkdownToolView::pictureUpload_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("toast");
    QTest::newRow("accepted") << QString() << QString();
    QTest::newRow("refused") << "refusal:图片格式错误" << QStringLiteral("图片格式错误");
    QTest::newRow("server error") << "http502"
                                  << "failed";
}

void TestMarkdownToolView::pictureUpload() {
    QFETCH(QString, fault);
    QFETCH(QString, toast);
    if (!fault.isEmpty())
        m_fx.server->faults().set(UploadRoutes::kImagePath, *Fault::parse(fault.toStdString()));
    MarkDownToolView* view = makeView(QStringLiteral("ab"));
    Fixture::select(view->field(), 1, 1);
    m_fx.picks.push_back(m_fx.picture(QStringLiteral("a.png")));
    tap(Fixture::button(view, MarkdownType::image));
    QTRY_COMPARE(m_fx.picked.size(), 1);
    QCOMPARE(m_fx.picked.first(), FilePicker::Kind::Picture);
    // The request must have reached the server first. Otherwise the check for no loading overlay
    // could pass before the upload had even begun.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests(UploadRoutes::kImagePath).size(), size_t(1), 10000);
    QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 0);
    if (!toast.isEmpty()) {
        QTRY_COMPARE(Fixture::toastText(), toast);
        QCOMPARE(view->field()->toPlainText(), QStringLiteral("ab"));
        return;
    }
    const QString prefix = QStringLiteral("a![a.png](") + AppGlobal::imgBase +
                           QLatin1String(UploadRoutes::kImageStore);
    QTRY_VERIFY2(view->field()->toPlainText().startsWith(prefix),
                 qPrintable(view->field()->toPlainText()));
    // The caret stood between a and b, so the markup and its line break go between them and b
    // begins the next line.
    QVERIFY(view->field()->toPlainText().endsWith(QStringLiteral(".png)\nb")));
    // An accepted picture leaves its address in coverUrl() even when no video dialog is involved,
    // so a filled address alone does not prove that a cover was chosen.
    QVERIFY(view->coverUrl().startsWith(AppGlobal::imgBase));
}

// Needs a fresh view holding "x" with no cover yet, because it compares with that text, waits for
// the cover address to fill and counts the picks since init(). It returns once the video has been
// asked for. The upload goes on after that, and the caller waits for its outcome.
void TestMarkdownToolView::uploadCoverAndVideo(MarkDownToolView* view, const PickedFile& video) {
    tap(Fixture::button(view, MarkdownType::video));
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::topDialogName(), QStringLiteral("videoDialog"), 10000);
    QVERIFY(!view->isLoading());
    QVERIFY(view->videoDialogOpen());
    QCOMPARE(rowText(QStringLiteral("coverRow")), Utils::txt(QStringLiteral("scfm")));
    QCOMPARE(rowText(QStringLiteral("videoRow")), QStringLiteral("请选择不超过500MB的视频"));
    // The confirm does nothing while a row is empty.
    tap(Fixture::topDialog()->findChild<QAbstractButton*>(QStringLiteral("videoConfirm")));
    QCOMPARE(Fixture::topDialogName(), QStringLiteral("videoDialog"));

    m_fx.picks.push_back(m_fx.picture(QStringLiteral("cover.png")));
    tap(Fixture::topDialog()->findChild<QWidget*>(QStringLiteral("coverRow")));
    QTRY_VERIFY_WITH_TIMEOUT(!view->coverUrl().isEmpty(), 10000);
    QTRY_COMPARE(Fixture::topDialogName(), QStringLiteral("videoDialog"));
    QCOMPARE(rowText(QStringLiteral("coverRow")), view->coverUrl());
    // The picture became the cover: nothing was inserted.
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("x"));
    // The cover is there but the video row is still empty, so the confirm must go on doing
    // nothing.
    tap(Fixture::topDialog()->findChild<QAbstractButton*>(QStringLiteral("videoConfirm")));
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("x"));

    m_fx.picks.push_back(video);
    tap(Fixture::topDialog()->findChild<QWidget*>(QStringLiteral("videoRow")));
    // The second pick of the run, after the cover. It is recorded as the picker opens, before the
    // file is handed over.
    QTRY_COMPARE(m_fx.picked.size(), 2);
    QCOMPARE(m_fx.picked.last(), FilePicker::Kind::Video);
}

void TestMarkdownToolView::videoFlow_data() {
    QTest::addColumn<PublishRoutes::R2Info>("info");
    QTest::addColumn<int>("putStatus");
    // "public", "path" (the multipart upload's), "none" (stays empty) or "failed".
    QTest::addColumn<QString>("outcome");
    QTest::newRow("PUT answered 201") << PublishRoutes::R2Info::Full << 201 << "public";
    QTest::newRow("PUT stored by the signed address")
        << PublishRoutes::R2Info::Full << 0 << "public";
    QTest::newRow("PUT refused with 403") << PublishRoutes::R2Info::Full << 403 << "failed";
    QTest::newRow("no public address") << PublishRoutes::R2Info::NoPublicUrl << 200 << "none";
    // With no address to PUT to, the video goes by multipart upload, and the stored path stands in
    // for the public address.
    QTest::newRow("no upload address") << PublishRoutes::R2Info::NoUploadUrl << 0 << "path";
}

void TestMarkdownToolView::videoFlow() {
    QFETCH(PublishRoutes::R2Info, info);
    QFETCH(int, putStatus);
    QFETCH(QString, outcome);
    // Set before the video button is tapped, since that tap makes the view ask for the upload
    // information.
    PublishRoutes::setR2Info(*m_fx.server, info);
    if (putStatus)
        m_fx.server->uploads().setMode(UploadRoutes::kPutPrefix, {putStatus, 0});
    MarkDownToolView* view = makeView(QStringLiteral("x"));
    Fixture::select(view->field(), 1, 1);
    uploadCoverAndVideo(view, m_fx.video(QStringLiteral("CLIP.MP4")));

    if (outcome == u"failed") {
        // A failed PUT ends the whole flow: the dialog does not come back, and the cover already
        // uploaded is not inserted either.
        QTRY_COMPARE_WITH_TIMEOUT(Fixture::toastText(), QStringLiteral("failed"), 10000);
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QVERIFY(!Fixture::topDialog());
        QVERIFY(!view->videoDialogOpen());
        QCOMPARE(view->field()->toPlainText(), QStringLiteral("x"));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::topDialogName(), QStringLiteral("videoDialog"), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    const QString files = q(m_fx.server->filesUrl());
    // The PUT is accepted here, but with no public address the video row stays empty, and the
    // confirm holds back as it does before a video is chosen.
    if (outcome == u"none") {
        QCOMPARE(view->videoUrl(), QString());
        tap(Fixture::topDialog()->findChild<QAbstractButton*>(QStringLiteral("videoConfirm")));
        QCOMPARE(Fixture::topDialogName(), QStringLiteral("videoDialog"));
        QCOMPARE(view->field()->toPlainText(), QStringLiteral("x"));
        return;
    }
    if (outcome == u"public") {
        QVERIFY2(
            view->videoUrl().startsWith(files + QLatin1String(UploadRoutes::kPublicVideoPrefix)),
            qPrintable(view->videoUrl()));
        // The address alone does not show which way the bytes went, so the server's log is
        // searched for a PUT.
        const std::vector<Json> puts = m_fx.server->log().entries();
        bool put = false;
        for (const Json& e : puts)
            put = put || e.value("method", std::string()) == "PUT";
        QVERIFY(put);
    } else {
        // The multipart upload gives a bare path, without the server's address in front, and the
        // view keeps it so.
        QVERIFY2(view->videoUrl().startsWith(QLatin1String(UploadRoutes::kVideoStore)),
                 qPrintable(view->videoUrl()));
    }
    QCOMPARE(rowText(QStringLiteral("videoRow")), view->videoUrl());
    tap(Fixture::topDialog()->findChild<QAbstractButton*>(QStringLiteral("videoConfirm")));
    // Built from the addresses the view itself reports, so it fits whatever name the server gave
    // the files. The cover is the full address with the image base.
    const QString markup = QStringLiteral("[dplayer url=\"") + view->videoUrl() +
                           QStringLiteral("\" pic=\"") + view->coverUrl() +
                           QStringLiteral("\" /]\n");
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("x") + markup);
    QVERIFY(
        view->coverUrl().startsWith(AppGlobal::imgBase + QLatin1String(UploadRoutes::kImageStore)));
    QTRY_VERIFY(!Fixture::topDialog());
    QVERIFY(!view->videoDialogOpen());
}

// The upload information is asked for before the dialog opens. When it is refused, the loading
// state has to end, the server's words are shown, and neither a dialog nor any text is added.
void TestMarkdownToolView::uploadInformationRefused() {
    m_fx.server->faults().set("/api/home/r2upload_info", Fault::refusal("暂不能上传视频"));
    MarkDownToolView* view = makeView(QStringLiteral("x"));
    tap(Fixture::button(view, MarkdownType::video));
    QVERIFY(view->isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::toastText(), QStringLiteral("暂不能上传视频"), 10000);
    QVERIFY(!view->isLoading());
    QVERIFY(!Fixture::topDialog());
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("x"));
}

void TestMarkdownToolView::cancellingASlowPutFreesTheEditor() {
    // The test needs the PUT to be still under way when the cancel bar is tapped, hence the slow
    // answer.
    m_fx.server->uploads().setMode(UploadRoutes::kPutPrefix, {200, 3000});
    MarkDownToolView* view = makeView(QStringLiteral("x"));
    Fixture::select(view->field(), 1, 1);
    uploadCoverAndVideo(view, m_fx.video(QStringLiteral("clip.mp4")));
    XFileProgressToast* toast = nullptr;
    // The toast is looked up anew on each try, and started() is asked only once there is one, so
    // the pointer is valid when the wait ends.
    QTRY_VERIFY((toast = m_fx.window->findChild<XFileProgressToast*>()) && toast->started());
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    tap(toast->cancelBar());
    // Cancelling takes effect within the tap: the overlay is gone at once, not when the slow
    // answer would have come.
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QVERIFY(!view->videoDialogOpen());
    QVERIFY(!Fixture::topDialog());
    // The editor takes commands again, and the next picture is a picture, not a cover.
    tap(Fixture::button(view, MarkdownType::bold));
    QCOMPARE(view->field()->toPlainText(), QStringLiteral("x****"));
    // While the video flow is open a picture becomes its cover. This one must land in the text,
    // which shows that the cancel ended the flow.
    m_fx.picks.push_back(m_fx.picture(QStringLiteral("b.png")));
    tap(Fixture::button(view, MarkdownType::image));
    QTRY_VERIFY_WITH_TIMEOUT(view->field()->toPlainText().contains(u"![b.png]("), 10000);
    QVERIFY(!Fixture::topDialog());
}

void TestMarkdownToolView::refusedVideoEndsTheFlow() {
    MarkDownToolView* view = makeView(QStringLiteral("x"));
    Fixture::select(view->field(), 1, 1);
    tap(Fixture::button(view, MarkdownType::video));
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::topDialogName(), QStringLiteral("videoDialog"), 10000);
    // A cancelled pick brings the dialog back.
    tap(Fixture::topDialog()->findChild<QWidget*>(QStringLiteral("videoRow")));
    // No file is queued, so the picker answers with none, which the flow treats as a change of
    // mind and not as a failure.
    QTRY_COMPARE(m_fx.picked.size(), 1);
    QTRY_COMPARE(Fixture::topDialogName(), QStringLiteral("videoDialog"));
    m_fx.picks.push_back(m_fx.video(QStringLiteral("clip.mov")));
    tap(Fixture::topDialog()->findChild<QWidget*>(QStringLiteral("videoRow")));
    // The name alone is enough to refuse the file, and unlike a cancelled pick this closes the
    // flow for good.
    QTRY_COMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("qxzmpf")));
    QVERIFY(!Fixture::topDialog());
    QVERIFY(!view->videoDialogOpen());
    // The refusal must come before the upload, so no entry in the server's log may be a PUT.
    for (const Json& e : m_fx.server->log().entries())
        QVERIFY(e.value("method", std::string()) != "PUT");
}

// What counts is the last ending, in either case: "a.b.mp4" passes and "mp4.avi" does not. The
// ending is taken literally, so "quicktime" is accepted while "mov" is refused.
void TestMarkdownToolView::videoNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("upper-case MP4") << "CLIP.MP4" << true;
    QTest::newRow("mp4") << "a.b.mp4" << true;
    QTest::newRow("quicktime") << "x.quicktime" << true;
    QTest::newRow("mov") << "clip.mov" << false;
    QTest::newRow("upper-case MOV") << "CLIP.MOV" << false;
    QTest::newRow("mkv") << "clip.mkv" << false;
    QTest::newRow("webm") << "clip.webm" << false;
    QTest::newRow("no extension") << "clip" << false;
    QTest::newRow("mp4 in the name only") << "mp4.avi" << false;
}

void TestMarkdownToolView::videoNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(MarkDownToolView::acceptedVideoName(name), accepted);
    // The file dialog offers a name exactly when the toolbar takes it.
    bool offered = false;
    // The filter is a list of wildcards parted by spaces. The converted expression is anchored, so
    // a pattern has to cover the whole name, and it is matched with regard to case.
    for (const QString& pattern : FilePicker::nameFilter(FilePicker::Kind::Video).split(u' ')) {
        const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern));
        offered = offered || match.match(name).hasMatch();
    }
    // Names in one case throughout are compared. One in mixed case, such as "Clip.Mp4", would be
    // left out, since the patterns are matched by case and acceptedVideoName() is then checked
    // alone.
    if (name.toLower() == name || name.toUpper() == name)
        QCOMPARE(offered, accepted);
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestMarkdownToolView)
#include "test_markdown_tool_view.moc"
