#pragma once

#include "comments/comment_item.h"
#include "inputs/input_container.h"
#include "model/json.h"

#include <QString>

#include <functional>

class FocusNode;
class InputPhotoContainer;
class QWidget;

/// The middle part of a detail page: its content inside the comment bar, whose closed form is
/// the action bar.
namespace DetailInputBar {

/// What a detail page's bar does for it.
struct Actions {
    /// The send: the text and the JSON list of the attachments ("[]" for none).
    std::function<void(const QString& text, const QString& medias)> send;
    /// Takes the bar's toggle when the bar starts.
    std::function<void(InputToggle toggle)> toggleReceiver;
    /// A tap on the content.
    std::function<void()> outside;
};

/// The bar as built: one of the two bars, and the holder of the hot-search strip over the
/// action bar when the page has the strip.
struct Parts {
    InputContainer* input = nullptr;
    InputPhotoContainer* photo = nullptr;
    QWidget* hotHolder = nullptr;
};

/// Lays `content` out above the bar, closed to `actionBar`: a post's comments take pictures or
/// a video (the photo bar), an article's and a series' take text (the comment bar), with the
/// hot-search strip's holder when `hotStrip`. The bar takes ownership of both widgets.
Parts make(CommentKind kind, bool hotStrip, QWidget* actionBar, QWidget* content, FocusNode* focus,
           const QString& hint, Actions actions);

/// The hot-search strip of `data`, whose tap opens its item from `context`; null when the data
/// has none or it points back at the content `pageId`.
QWidget* hotStrip(QWidget* context, const Json& data, const QString& pageId);

} // namespace DetailInputBar
