/*
 * Runs a publish request under a busy overlay and turns its reply into a toast or a success
 * dialog. The page is held through a QPointer, so a reply or a confirm tap that arrives after the
 * page has gone finds null and does nothing to it.
 */
#include "markdown/editor_publish.h"

#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/toasts.h"
#include "page/base_widget_state.h"
#include "text/text_table.h"

#include <QPointer>

namespace EditorPublish {

void publish(BaseWidgetState* page, const std::function<void(QObject* context, RawDone done)>& send,
             std::function<Success(const RawResponseModel& reply)> success) {
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    QPointer<BaseWidgetState> self = page;
    send(busy, [busy, self, success = std::move(success)](std::optional<RawResponseModel> reply) {
        busy->finish();
        if (!self)
            return;
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        const Success shown = success(*reply);
        DialogOptions options;
        // The page can also go while the dialog is open, hence a second check at tap time.
        options.confirm = [self] {
            if (self)
                self->finish();
        };
        if (shown.confirmTxt)
            options.confirmTxt = *shown.confirmTxt;
        Utils::showDialog([shown] { return Utils::dialogText(shown.text, shown.style); }, options);
    });
}

} // namespace EditorPublish
