#pragma once

// Shared set-up of the editors' tests: the shell fixture (stand-in, fresh boxes, a window with
// the overlays), the configuration loaded (upload servers, image base), routes recorded instead
// of opened, logins of the demo users, and the file-open dialog replaced by a queue of files.
#include "api/home_api.h"
#include "core/publish_routes.h"
#include "inputs/file_picker.h"
#include "markdown/markdown_tool_view.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "shell_test_support.h"
#include "store/vexa_token.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace PublishTest {

using ShellTest::tap;

class Fixture : public ShellTest::Fixture {
public:
    /// Before every test: as the shell fixture, the configuration in the store, routes recorded,
    /// nobody logged in, the stand-in's upload variants back to normal, no files queued.
    void resetAll() {
        reset();
        AppGlobal::currentLine = NetTest::q(server->lineUrl(0));
        routes.clear();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { routes << route; };
        AppGlobal::userToken.clear();
        BaseStore::instance().setUser(UserModel());
        PublishRoutes::setR2Info(*server, PublishRoutes::R2Info::Full);
        server->uploads().clearModes();
        picks.clear();
        picked.clear();
        FilePicker::setPicker([this](QWidget*, FilePicker::Kind kind, FilePicker::Done done) {
            picked << kind;
            std::optional<PickedFile> file;
            if (!picks.empty()) {
                file = picks.front();
                picks.pop_front();
            }
            // The dialog answers later, as the real one does.
            QTimer::singleShot(0, [done, file] { done(file); });
        });
        files = std::make_unique<QTemporaryDir>();
        loadConfig();
    }

    void loadConfig() {
        QObject context;
        bool done = false;
        reqConfig(&context, [&](std::optional<ResponseModel<ConfigModel>>) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!AppGlobal::imgBase.isEmpty());
    }

    /// Logs `username` in as a login would and puts the user into the store.
    void logIn(const std::string& username) {
        const auto user = server->users().byUsername(username);
        QVERIFY(user);
        const QString token =
            NetTest::q(server->users().startSession((*user)["uid"].get<long long>()));
        VexaToken::write(settings.get(), token);
        AppGlobal::userToken = token;
        const auto model = UserModel::fromJson(*user);
        QVERIFY(model);
        BaseStore::instance().setUser(*model);
    }

    /// A small PNG picture named `name`.
    PickedFile picture(const QString& name) {
        const QString path = files->filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x99, 0xCC));
        image.save(path, "PNG");
        return {name, path};
    }

    /// A file of `bytes` bytes named `name`, standing for a video.
    PickedFile video(const QString& name, qint64 bytes = 4096) {
        const QString path = files->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(int(bytes), 'v'));
        return {name, path};
    }

    /// The pop-ups of the editors standing over the window, newest last.
    static AlertOverlay* topDialog() {
        const QList<AlertOverlay*> open = AlertOverlay::openOn(OverlayLayer::instance().host());
        return open.isEmpty() ? nullptr : open.last();
    }
    static QString topDialogName() {
        AlertOverlay* d = topDialog();
        return d && d->content() ? d->content()->objectName() : QString();
    }

    /// Selects `from`..`to` (anchor, position) in the field.
    static void select(QPlainTextEdit* field, int anchor, int position) {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
    }

    /// The button of `type` in `view`.
    static QWidget* button(MarkDownToolView* view, MarkdownType type) {
        return view->findChild<QWidget*>(MarkDownToolView::buttonName(type));
    }

    std::unique_ptr<QTemporaryDir> files;
    std::deque<std::optional<PickedFile>> picks;
    QList<FilePicker::Kind> picked;
    QStringList routes;
};

} // namespace PublishTest
