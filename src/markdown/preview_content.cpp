/*
 * Turns a markdown draft into a preview in two steps: previewContent sends the draft to the server
 * and, on a good reply, passes the returned HTML to showPreview, which wraps it in a scrolling
 * dialog. The request is asynchronous, so what the reply needs is copied into its callback, and
 * the page is watched through a QPointer.
 */
#include "markdown/preview_content.h"

#include "api/user_api.h"
#include "markdown/editor_dialog.h"
#include "markdown/preview_html_view.h"
#include "overlays/alert_overlay.h"
#include "overlays/busy_request.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "widgets/screen_kit.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace PreviewContent {

void previewContent(QWidget* context, const Request& request) {
    if (request.body.isEmpty()) {
        Utils::showText(Utils::txt(request.emptyKey));
        return;
    }
    // The overlay belongs to the request: it closes when the reply comes, even for a page that
    // has gone meanwhile, which then opens nothing.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    QPointer<QWidget> page = context;
    const std::optional<Json> tags =
        request.tags ? std::optional<Json>(Json(request.tags->toStdString())) : std::nullopt;
    // Copied because request is only a reference and may be gone when the reply arrives.
    const QString titleKey = request.titleKey;
    reqPreviewContent(tags, Json(request.body.toStdString()), Json(request.title.toStdString()),
                      busy, [busy, page, titleKey](std::optional<RawResponseModel> reply) {
                          busy->finish();
                          if (!page)
                              return;
                          if (!reply || reply->status != 1) {
                              Utils::showText(reply ? reply->msg : QString());
                              return;
                          }
                          // A good reply whose data is not a string still opens the dialog, with
                          // empty HTML.
                          const QString html =
                              reply->data.is_string()
                                  ? QString::fromStdString(reply->data.get<std::string>())
                                  : QString();
                          showPreview(html, titleKey);
                      });
}

AlertOverlay* showPreview(const QString& html, const QString& titleKey) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("previewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The view takes the width of the viewport, so with the horizontal bar switched off the
    // content has to fit that width and scrolls only downwards.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    scroll->setFixedSize(wi(600), wi(600));
    // One white palette goes to the scroll area, its viewport and the HTML view, so the box is
    // white also below content shorter than it.
    QPalette white = scroll->palette();
    white.setColor(QPalette::Window, Qt::white);
    scroll->setPalette(white);
    scroll->viewport()->setPalette(white);
    scroll->viewport()->setAutoFillBackground(true);
    auto* view = new PreviewHtmlView(html);
    view->setObjectName(QStringLiteral("previewHtml"));
    view->setPalette(white);
    view->setAutoFillBackground(true);
    // The scroll area takes ownership of the view here, so it is deleted together with the
    // dialog's content.
    scroll->setWidget(view);
    return EditorDialog::open(scroll, QStringLiteral("previewDialog"), 640, true,
                              Utils::txt(titleKey), false);
}

} // namespace PreviewContent
