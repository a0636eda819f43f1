#pragma once

#include "api/api_call.h"
#include "theme/text_style.h"

#include <QString>

#include <functional>
#include <optional>

class BaseWidgetState;
class QObject;

/// The publish step both editors end with, once their own checks have passed.
namespace EditorPublish {

/// The dialog that tells the writer the piece went through.
struct Success {
    QString text;
    TextStyle style;
    /// The confirm pill's text; the dialog's own without it.
    std::optional<QString> confirmTxt;
};

/// Starts the publish request `send` under a busy overlay ("jzz"). The overlay is the request's
/// context: it closes when the reply comes even if `page` has closed meanwhile. A refusal or a
/// failure shows the server's message as a toast; a success shows the dialog `success` makes of
/// the reply, whose confirm pill closes the page. Nothing is shown once `page` has closed.
void publish(BaseWidgetState* page, const std::function<void(QObject* context, RawDone done)>& send,
             std::function<Success(const RawResponseModel& reply)> success);

} // namespace EditorPublish
