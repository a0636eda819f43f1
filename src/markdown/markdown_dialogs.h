#pragma once

#include <QString>

#include <functional>

class AlertOverlay;
class QObject;

/// The two dialogs of the body editor's toolbar: the link dialog and the video dialog.
namespace MarkdownDialogs {

/// The link dialog ("linkDialog"): the text ("linkText", filled with `selected`) and the address
/// ("linkAddress"). Its confirm button hands both to `onConfirm` when neither is empty, then
/// closes the dialog. Enter in the text moves on to the address. Null without a window.
AlertOverlay* link(QObject* context, const QString& selected,
                   std::function<void(const QString& words, const QString& address)> onConfirm);

/// What the video dialog shows and does.
struct VideoRows {
    /// The uploaded cover's and video's addresses; empty: not yet uploaded.
    QString cover;
    QString video;
    /// A tap on a row without its upload yet.
    std::function<void()> pickCover;
    std::function<void()> pickVideo;
    /// The confirm button.
    std::function<void()> confirm;
    /// The close mark, which ends the flow.
    std::function<void()> close;
};

/// The video dialog ("videoDialog"): a row for the cover ("coverRow") and one for the video
/// ("videoRow"), each the address (or its hint in grey) and an outlined pill, and the confirm
/// button. A tap on the backdrop leaves it open. Null without a window.
AlertOverlay* video(QObject* context, VideoRows rows);

} // namespace MarkdownDialogs
