#pragma once

// Shared set-up of the personal centre's screen tests: the shell fixture (stand-in, fresh
// boxes, a window with the overlays), the routes the screens ask for recorded instead of
// opened, and logins of the demo users.
#include "shell_test_support.h"
#include "store/vexa_token.h"

#include <QStringList>

namespace MineTest {

using ShellTest::tap;

class Fixture : public ShellTest::Fixture {
public:
    /// Before every test: as the shell fixture, routes recorded, nobody logged in, the guest
    /// in the store.
    void resetAll() {
        reset();
        AppGlobal::currentLine = NetTest::q(server->lineUrl(0));
        routes.clear();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { routes << route; };
        AppGlobal::userToken.clear();
        BaseStore::instance().setUser(UserModel());
    }

    /// Logs `username` in as a login would: a session of the stand-in, its token in the box.
    QString logIn(const std::string& username) {
        const auto user = server->users().byUsername(username);
        if (!user)
            return {};
        const QString token =
            NetTest::q(server->users().startSession((*user)["uid"].get<long long>()));
        VexaToken::write(settings.get(), token);
        AppGlobal::userToken = token;
        return token;
    }

    /// The paths of the API requests so far, in arrival order.
    QStringList apiPaths() const {
        QStringList paths;
        for (const Json& entry : server->log().entries()) {
            const QString path = NetTest::q(entry.value("path", std::string()));
            if (path.startsWith(QLatin1String("/api/")))
                paths << path;
        }
        return paths;
    }

    QStringList routes;
};

} // namespace MineTest
