// The child of the log test: a short session of the service client against the stand-in (line
// selection, registration and login through their call functions with the token kept in a
// settings box, requests, failing requests, uploads, pre-signed PUTs and a download). It reads its
// settings as one JSON object on standard input and writes only step names on standard output, so
// that everything else in its output is what the program itself logs.
#include "api/request_api.h"
#include "global/app_global.h"
#include "model/json.h"
#include "net/cancel_token.h"
#include "net/line_selection.h"
#include "net/network_http.h"
#include "store/kv_box.h"
#include "store/vexa_token.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

namespace {

using Next = std::function<void()>;
using Step = std::function<void(Next next)>;

Json g_in;
std::unique_ptr<KvBox> g_box;

QString in(const char* key) {
    return QString::fromStdString(g_in.value(key, std::string()));
}

void say(const char* what) {
    std::printf("step: %s\n", what);
    std::fflush(stdout);
}

[[noreturn]] void quit(const char* why) {
    std::printf("driver failed: %s\n", why);
    std::fflush(stdout);
    std::exit(3);
}

PickedFile writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = in("dir") + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        quit("cannot write an upload file");
    return {name, path};
}

// A file whose bytes carry the marker, so that a logged body would show it.
QByteArray markedBytes(int size) {
    const QByteArray marker = in("bodyMarker").toUtf8();
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += marker;
    return bytes.left(size);
}

// Keeps the token of a successful account reply as the login and registration pages do.
bool keepToken(const std::optional<ResponseModel<Json>>& reply) {
    if (!reply || reply->status != 1 || !reply->data.is_string())
        return false;
    const QString token = QString::fromStdString(reply->data.get<std::string>());
    AppGlobal::userToken = token;
    return VexaToken::write(g_box.get(), token);
}

std::deque<Step> steps() {
    std::deque<Step> s;
    s.push_back([](Next next) {
        Utils::checkLineAsync(
            nullptr, [] { quit("no line"); },
            [next] {
                say("line chosen");
                next();
            });
    });
    s.push_back([](Next next) {
        reqLoginByReg(in("username"), in("password"), nullptr, [next](auto reply) {
            if (!keepToken(reply))
                quit("registration refused");
            say("registered");
            next();
        });
    });
    s.push_back([](Next next) {
        reqUserInfo(nullptr, [next](auto reply) {
            if (!reply)
                quit("no user after registration");
            say("user");
            next();
        });
    });
    s.push_back([](Next next) {
        reqLoginByAccount(in("username"), in("password"), nullptr, [next](auto reply) {
            if (!keepToken(reply))
                quit("login refused");
            say("logged in");
            next();
        });
    });
    s.push_back([](Next next) {
        reqConfig(nullptr, [next](auto reply) {
            if (!reply || AppGlobal::imgUploadUrl.isEmpty())
                quit("no configuration");
            say("configuration");
            next();
        });
    });
    s.push_back([](Next next) {
        reqUserInfo(nullptr, [next](auto reply) {
            if (!reply)
                quit("no user after login");
            say("user");
            next();
        });
    });
    s.push_back([](Next next) {
        reqSearchList(in("paramMarker"), 1, nullptr, [next](auto reply) {
            if (!reply)
                quit("no search reply");
            say("request with keys");
            next();
        });
    });
    // The stand-in answers this one 502: a refused status is logged.
    s.push_back([](Next next) {
        reqAdClickCount(in("paramMarker").toStdString(), 1, nullptr, [next](auto reply) {
            if (reply)
                quit("the 502 was read as a reply");
            say("refused request");
            next();
        });
    });
    // Nothing listens there: a transport failure is logged.
    s.push_back([](Next next) {
        const QString line = AppGlobal::currentLine;
        AppGlobal::currentLine = in("deadLine");
        reqUserInfo(nullptr, [next, line](auto reply) {
            if (reply)
                quit("a closed port answered");
            AppGlobal::currentLine = line;
            say("failed request");
            next();
        });
    });
    s.push_back([](Next next) {
        NetworkHttp::xfileUploadImage(writeFile(QStringLiteral("猫.png"), markedBytes(20000)),
                                      nullptr, [next](std::optional<Json> reply) {
                                          if (!reply || reply->value("code", 0) != 1)
                                              quit("image upload refused");
                                          say("image upload");
                                          next();
                                      });
    });
    s.push_back([](Next next) {
        NetworkHttp::xfileUploadMp4(
            writeFile(QStringLiteral("clip.mp4"), markedBytes(200000)), [](qint64, qint64) {},
            nullptr,
            [next](std::optional<Json> reply) {
                if (!reply || reply->value("code", 0) != 1)
                    quit("video upload refused");
                say("video upload");
                next();
            });
    });
    // One PUT to a good pre-signed address, and one whose signature the stand-in refuses (403:
    // the refusal is logged, with the address).
    for (const char* which : {"putUrl", "badPutUrl"}) {
        const bool good = std::string_view(which) == "putUrl";
        s.push_back([which, good](Next next) {
            auto* cancel = new CancelToken(qApp);
            NetworkHttp::r2fileUploadMp4(
                in(which), QStringLiteral("v.mp4"), cancel,
                writeFile(QStringLiteral("v.mp4"), markedBytes(30000)), [](qint64, qint64) {},
                nullptr,
                [next, good](std::optional<int> status) {
                    if (status.has_value() != good)
                        quit("a PUT had the wrong outcome");
                    say(good ? "put" : "refused put");
                    next();
                });
        });
    }
    s.push_back([](Next next) {
        NetworkHttp::download(
            in("downloadUrl"), in("dir") + QStringLiteral("/pkg.bin"), [](qint64, qint64) {},
            nullptr,
            [next](bool ok) {
                if (!ok)
                    quit("download failed");
                say("download");
                next();
            });
    });
    return s;
}

void run(std::shared_ptr<std::deque<Step>> left) {
    if (left->empty()) {
        say("done");
        QCoreApplication::exit(0);
        return;
    }
    Step step = std::move(left->front());
    left->pop_front();
    step([left] { QTimer::singleShot(0, [left] { run(left); }); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        quit("no standard input");
    g_in = Json::parse(input.readAll().toStdString(), nullptr, false);
    if (!g_in.is_object())
        quit("standard input is not a JSON object");

    QString error;
    g_box = KvBox::open(in("dir"), QStringLiteral("vexabox"), KvBox::OnCorrupt::MoveAside, &error);
    if (!g_box)
        quit("no settings box");
    AppGlobal::settingsBox = g_box.get();
    AppGlobal::appinfo = {{"oauth_id", "d41d8cd98f00b204e9800998ecf8427e"},
                          {"bundleId", "com.orvane.desktop"},
                          {"version", "1.4.0"},
                          {"oauth_type", "windows"}};
    g_box->putTextList(QStringLiteral("lines_url"), {in("line")});
    g_box->putText(QStringLiteral("github_url"), in("backupUrl"));
    LineSelection::setConnectivitySource([] { return LineSelection::Connectivity::Connected; });

    // A session that hangs must fail the test, not stall it.
    QTimer::singleShot(15000, [] { quit("time-out"); });
    QTimer::singleShot(0, [] { run(std::make_shared<std::deque<Step>>(steps())); });
    return app.exec();
}
