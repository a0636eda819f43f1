/*
 * Runs the mail subscription as a chain of checks, each of which ends the attempt with a dialog or
 * a toast. Only a user who passes all of them, or one the store does not know yet, reaches the
 * request. Its reply closes the busy overlay first, then either shows the server's message or
 * tells the page and opens the success dialog.
 */
#include "home/detail/detail_mail_subscription.h"

#include "api/user_api.h"
#include "home/detail/line_capped_label.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/screen_kit.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using DesktopExtension::w;

namespace {

// A confirm dialog of `textKey` whose confirm opens `route` from `context`.
void askThenOpen(QWidget* context, const char* textKey, QString route) {
    // The page may close while the dialog is open; the guarded pointer then turns null and
    // confirming does nothing.
    QPointer<QWidget> self(context);
    // The builder keeps the bare `textKey` pointer and not a copy of the text, so callers should
    // pass a string literal, as both calls below do.
    Utils::showDialog([textKey] { return Utils::dialogText(Utils::txt(QLatin1String(textKey))); },
                      {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                       .confirm =
                           [self, route] {
                               if (self)
                                   Utils::hooks().jumpRoute(self, route);
                           },
                       .confirmTxt = Utils::txt(QStringLiteral("quren"))});
}

QWidget* successContent(const QString& email) {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->addWidget(new LocalPNG(QStringLiteral("ov_check_circle_green"), w(40), w(40)), 0,
                 Qt::AlignHCenter);
    auto* ok = Utils::plainLabel(
        Utils::txt(QStringLiteral("yxdycg")),
        StyleTheme::font({.size = 16, .color = QColor(0x2E, 0xB8, 0x5C), .weight = 700}));
    ok->setAlignment(Qt::AlignCenter);
    v->addWidget(ok);
    v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("ndqyxw")) + email,
                                   StyleTheme::font_black_31_14.get()));
    // The note wraps to the dialog's width but takes at most five lines.
    v->addWidget(new LineCappedLabel(Utils::txt(QStringLiteral("dyyxgz")),
                                     StyleTheme::font_red_246_12.get(), 5));
    return box;
}

} // namespace

namespace DetailMail {

void subscribe(QWidget* context, bool subscribed, std::function<void()> onSubscribed) {
    // The user as the store holds it now; before the first user reply there is none, and the
    // server decides.
    const auto& user = BaseStore::instance().user();
    // An empty user name marks a guest. This test comes before the address test, since a guest
    // would otherwise be sent to enter an address without having logged in.
    if (user && user->username.isEmpty()) {
        askThenOpen(context, "zcyhcz", QStringLiteral("/mineloginpage"));
        return;
    }
    if (user && user->email.isEmpty()) {
        // The route ends with the localised name of the field, so its last part changes with the
        // text table.
        askThenOpen(context, "bdyxdy",
                    QStringLiteral("/mineupdatepage/email/") +
                        Utils::txt(QStringLiteral("yxmail")));
        return;
    }
    // Tested last, so a guest is asked to log in even when the detail carries the subscribed mark.
    if (subscribed) {
        Utils::showText(Utils::txt(QStringLiteral("nydywcf")));
        return;
    }
    // Copied now because the reply comes later, when the stored user may have changed. It is meant
    // for the success dialog alone; the request does not carry it.
    const QString email = user ? user->email : QString();
    // The answer belongs to the busy overlay, so that the subscription is told also when the
    // page has closed.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("dyuez")));
    reqSerieSubscribe(busy, [busy, email, onSubscribed = std::move(onSubscribed)](
                                std::optional<RawResponseModel> reply) {
        busy->finish();
        // A missing reply and a status other than 1 both stop here, so `onSubscribed` runs on
        // status 1 alone. Without a reply the toast text is empty.
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        if (onSubscribed)
            onSubscribed();
        Utils::showDialog([email] { return successContent(email); },
                          {.confirmTxt = Utils::txt(QStringLiteral("quren"))});
    });
}

} // namespace DetailMail
