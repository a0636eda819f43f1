/*
 * Builds the input bar of a detail page and, apart from it, the hot-search strip. The comment kind
 * picks which of two bars wraps the page content, and the page's callbacks move into that bar.
 * Where a strip is wanted the bar gets only an empty holder; the strip itself is made from the
 * detail data by a separate call, and its placing in the holder is left to the caller.
 */
#include "home/detail/detail_input_bar.h"

#include "cards/card_fields.h"
#include "home/detail/detail_rules.h"
#include "inputs/input_photo_container.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using DesktopExtension::wi;

namespace DetailInputBar {

Parts make(CommentKind kind, bool hotStrip, QWidget* actionBar, QWidget* content, FocusNode* focus,
           const QString& hint, Actions actions) {
    Parts parts;
    if (kind == CommentKind::Post) {
        // Attachments are offered now; reply mode takes them away (setAttachmentsAllowed).
        parts.photo =
            new InputPhotoContainer(actionBar, content, focus, true, hint, std::move(actions.send),
                                    std::move(actions.toggleReceiver), std::move(actions.outside));
        // Here `hotStrip` has no effect: the holder and `input` stay null, so a caller must test
        // the pointers before use.
        return parts;
    }
    if (hotStrip)
        parts.hotHolder = new QWidget;
    InputContainerOptions io;
    // Null when no strip is wanted.
    io.adChild = parts.hotHolder;
    io.beforeChild = actionBar;
    io.focusNode = focus;
    io.onEventComplete = std::move(actions.toggleReceiver);
    io.onOutEventComplete = std::move(actions.outside);
    parts.input = new InputContainer(
        content, hint,
        [send = std::move(actions.send)](const QString& text) {
            // This bar hands over text alone, so the empty JSON list fills the attachments
            // argument that the shared `send` expects.
            if (send)
                send(text, QStringLiteral("[]"));
        },
        io);
    return parts;
}

QWidget* hotStrip(QWidget* context, const Json& data, const QString& pageId) {
    const Json& hot = CardFields::at(data, "hot_search");
    // A missing entry fails the object test, so it ends here like an item that leads back to this
    // page.
    if (!hot.is_object() || DetailRules::hotSearchIsSelf(hot, pageId))
        return nullptr;
    QPointer<QWidget> self(context);
    // `hot` refers into `data`, which may be gone by the time of a tap, so the tap keeps its own
    // copy.
    const Json item = hot;
    auto* strip = new TapBox([self, item] {
        if (self)
            Utils::openRoute(self, item);
    });
    strip->setObjectName(QStringLiteral("hotSearch"));
    strip->setFixedHeight(wi(30));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("background:#FFF3E6;"));
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(wi(13), 0, wi(13), 0);
    h->setSpacing(wi(6));
    auto* mark =
        Utils::plainLabel(Utils::txt(QStringLiteral("rsou")), StyleTheme::font_red_246_12.get());
    mark->setStyleSheet(
        QStringLiteral("border:1px solid #F64A52; border-radius:%1px; padding:0 %2px;")
            .arg(wi(8))
            .arg(wi(4)));
    h->addWidget(mark);
    // The stretch of 1 gives the title all the width that the mark leaves.
    h->addWidget(
        Utils::plainLabel(
            DetailRules::text(hot, "title") + QStringLiteral(" >>"),
            StyleTheme::font({.size = 13, .color = QColor(0xFF, 0x84, 0x3A), .weight = 700})),
        1);
    return strip;
}

} // namespace DetailInputBar
