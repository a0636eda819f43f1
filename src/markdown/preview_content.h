#pragma once

#include <QString>

#include <optional>

class AlertOverlay;
class QWidget;

/// The preview of both editors: the server renders the markdown body being written, and a dialog
/// shows the HTML it returns.
namespace PreviewContent {

/// What an editor hands to its preview.
struct Request {
    QString body;
    QString title;
    /// The article editor's tags as JSON text; the post composer sends none.
    std::optional<QString> tags;
    /// The toast key of an empty body.
    QString emptyKey;
    /// The key of the dialog's title.
    QString titleKey;
};

/// An empty body gives its toast; otherwise asks the server under the busy overlay and opens the
/// dialog, or toasts the server's message. `context` is the editor page.
void previewContent(QWidget* context, const Request& request);
/// The dialog: the title over a 600 x 600 scrolling box that holds the HTML; a tap outside closes
/// it.
AlertOverlay* showPreview(const QString& html, const QString& titleKey);

} // namespace PreviewContent
