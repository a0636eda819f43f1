// Screenshots of the two editors against the stand-in, grabbed from the window into PNG files
// (not a test). Run under xvfb-run:  publish_screens DIR
// The composer with a topic, a title and a body written with bold, a heading, a list and an
// uploaded picture; the topic picker; the preview of that body; the article editor with a cover
// and three tags.
#include "api/home_api.h"
#include "community/community_class_select_page.h"
#include "community/community_post_page.h"
#include "home/home_editor_page.h"
#include "inputs/file_picker.h"
#include "markdown/markdown_tool_view.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/split_view.h"
#include "screen_shots.h"
#include "store/base_store.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace NetTest;

namespace {

// Polls every 50 ms through qWait, which keeps the event loop running so that replies and timers
// can make the condition true. The last call covers a change during the final wait. Most callers
// ignore a timeout and carry on.
bool waitFor(const std::function<bool()>& ready, int ms = 15000) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (ready())
            return true;
        QTest::qWait(50);
    }
    return ready();
}

void save(QWidget* window, const QString& path) {
    const bool ok = window->grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "could not write", qPrintable(path));
}

// The state appears only some time after the push, hence the wait. The cast is unchecked: State
// has to be the page's real state class, and the result is null if the wait runs out.
template <class State> State* mount(SplitView* split, BaseWidget* page) {
    split->push(page);
    waitFor([page] { return page->state() != nullptr; });
    return static_cast<State*>(page->state());
}

// Types `text` on a new line of the body and applies `type` to it.
void line(MarkDownToolView* view, const QString& text, MarkdownType type) {
    QPlainTextEdit* field = view->field();
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
    // Remembered before the insertion as the start of the selection: with 10 characters in the
    // body and 4 inserted, positions 10 to 14 are selected. Text with line breaks is selected as a
    // whole, so the list style reaches all of its lines.
    const int from = end.position();
    field->insertPlainText(text);
    QTextCursor select = field->textCursor();
    select.setPosition(from);
    select.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    field->setTextCursor(select);
    view->onTap(type);
    // onTap may have changed the text and moved the cursor, so the end is looked up anew before
    // Return opens the next line.
    end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
    QTest::keyClick(field, Qt::Key_Return);
}

// The last entry of the open overlays, or null when there is none, which lets the callers wait for
// one to appear.
AlertOverlay* topDialog() {
    const auto open = AlertOverlay::openOn(OverlayLayer::instance().host());
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace

// app.exec() is never called: network replies, timers and painting get their turn inside the
// waits, so each step that needs a result has to wait for it. The exit codes separate bad
// arguments or text table (2), a failed set-up (3) and a window that never showed (4).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || !Utils::loadJSON())
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    StandinServer::Options options;
    options.lines = 1;
    auto server = startServer(options);
    QTemporaryDir dir;
    auto box = openSettingsBox(dir);
    if (!server || !box || !WorkerPool::start(2))
        return 3;
    // Has to be set before the first request, so that the pages talk to the local server.
    AppGlobal::currentLine = q(server->lineUrl(0));
    auto images = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                              KvBox::OnCorrupt::RebuildEmpty);
    // AppGlobal gets a plain pointer while images keeps the ownership, so images has to live as
    // long as the pages use the cache.
    AppGlobal::imageCacheBox = images.get();
    const auto user = server->users().byUsername("lin_xiaoyu");
    // A real session on the server, so that requests which need a login are accepted; the same
    // token goes into the settings box below.
    AppGlobal::userToken = q(server->users().startSession((*user)["uid"].get<long long>()));
    VexaToken::write(box.get(), AppGlobal::userToken);
    BaseStore::instance().setUser(*UserModel::fromJson(*user));
    bool configured = false;
    QObject context;
    // The flag is set whether or not a configuration arrived, so a failed request ends the wait as
    // well.
    reqConfig(&context, [&](std::optional<ResponseModel<ConfigModel>>) { configured = true; });
    waitFor([&] { return configured; });

    // The file-open dialog answers with pictures drawn here.
    int pictures = 0;
    // The counter gives each pick its own file, picture1.png and then picture2.png, so the
    // article's cover doesn't overwrite the composer's picture.
    FilePicker::setPicker([&](QWidget*, FilePicker::Kind, FilePicker::Done done) {
        const QString path = dir.filePath(QStringLiteral("picture%1.png").arg(++pictures));
        QImage image(640, 360, QImage::Format_RGB32);
        QLinearGradient gradient(0, 0, 640, 360);
        gradient.setColorAt(0, QColor(0x2E, 0x86, 0xDE));
        gradient.setColorAt(1, QColor(0xF6, 0x4A, 0x52));
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        image.save(path, "PNG");
        // Answers from the event loop, after the picker call has returned, as a real dialog would.
        // The lambda copies done and path because both are gone by then.
        QTimer::singleShot(0, [done, path] { done(PickedFile{QFileInfo(path).fileName(), path}); });
    });

    const auto [window, layout] = ScreenShots::designWindow();
    auto* split = new SplitView;
    split->setSecondary(new QLabel(QStringLiteral("tab")));
    layout->addWidget(split);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 4;

    auto* composer = mount<CommunityPostPageState>(split, new CommunityPostPage);
    // Fired after the composer is mounted, since an event sent earlier would find no page to take
    // the topic. The id is the one given to the picker page further down.
    UtilEventbus::instance().fire(
        EventbusClass(QStringLiteral("selectag"), {{"id", 101}, {"name", "每日观影打卡"}}));
    composer->findChild<QLineEdit*>(QStringLiteral("titleField"))
        ->insert(QStringLiteral("周末看了三部老电影"));
    MarkDownToolView* tools = composer->toolView();
    line(tools, QStringLiteral("观影清单"), MarkdownType::title2);
    line(tools, QStringLiteral("都是值得重看的片子"), MarkdownType::bold);
    line(tools, QStringLiteral("花样年华\n大话西游\n霸王别姬"), MarkdownType::list);
    tools->imagePickerAssets();
    // The Markdown image mark gets into the body only once the upload is done; none of the lines
    // typed above contain it.
    waitFor([&] { return tools->field()->toPlainText().contains(QStringLiteral("![")); });
    QTest::qWait(300);
    save(window, out + QStringLiteral("/composer.png"));

    // Pushed over the composer, which stays alive below, so its pointer is still good for the
    // preview after the pop.
    auto* picker = mount<CommunityClassSelectPageState>(split, new CommunityClassSelectPage("101"));
    // The page being mounted doesn't mean its topics have arrived; the longer wait after this one
    // gives the pictures time to load and paint.
    waitFor([&] { return !picker->isLoading(); });
    QTest::qWait(1500);
    save(window, out + QStringLiteral("/picker.png"));
    split->pop();
    QTest::qWait(100);

    composer->_previewContent();
    // The dialog has to be open before the shot, and topDialog() is used without a null check
    // below.
    waitFor([] { return topDialog() != nullptr; });
    QTest::qWait(1500);
    save(window, out + QStringLiteral("/preview.png"));
    topDialog()->close();
    split->pop();
    QTest::qWait(100);

    auto* editor = mount<HomeEditorPageState>(split, new HomeEditorPage);
    editor->findChild<QLineEdit*>(QStringLiteral("titleField"))
        ->insert(QStringLiteral("城市漫步：从老街到河岸"));
    editor->controller()->setPlainText(
        QStringLiteral("## 路线\n\n清晨从老街出发，**沿河**走到码头。\n"));
    editor->imagePickerAssets();
    // The cover path is filled in after the picker has answered, so an empty path means that the
    // picture is still on its way.
    waitFor([&] { return !editor->coverPath().isEmpty(); });
    for (const QString& tag :
         {QStringLiteral("城市漫步"), QStringLiteral("摄影"), QStringLiteral("周末")}) {
        // Each tag goes through a dialog of its own. The short wait at the end lets the confirmed
        // one close, so that topDialog() finds the new one in the next round.
        editor->showLabelAlert();
        AlertOverlay* dialog = topDialog();
        dialog->findChild<QLineEdit*>(QStringLiteral("tagField"))->insert(tag);
        dialog->findChild<QAbstractButton*>(QStringLiteral("tagConfirm"))->click();
        QTest::qWait(50);
    }
    QTest::qWait(1500);
    save(window, out + QStringLiteral("/editor.png"));
    // Opened once more to show the dialog with the three tags already added.
    editor->showLabelAlert();
    QTest::qWait(300);
    save(window, out + QStringLiteral("/tag_dialog.png"));
    topDialog()->close();

    // The same variable now points to the article editor's tool view, no longer to the composer's.
    tools = editor->toolView();
    tools->showLinkAlert(MarkdownType::link);
    QTest::qWait(300);
    save(window, out + QStringLiteral("/link_dialog.png"));
    topDialog()->close();

    // The pages go first, while the worker pool, the image cache and the server they may still use
    // exist.
    delete window;
    WorkerPool::stop();
    return 0;
}
