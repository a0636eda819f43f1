/*
 * Builds the frame of a dialog and the controls that go inside it. A caller makes its body, for
 * which field, labelledField and confirmButton supply parts, and passes it to open, which stacks a
 * heading row above it in a rounded box and shows the box through an AlertOverlay. Closing runs
 * through that overlay, from the mark or the backdrop. Sizes are given in design units and
 * converted by w and wi.
 */
#include "markdown/editor_dialog.h"

#include "overlays/alert_overlay.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_box.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

const QColor kBackdrop = QColor::fromRgba(StyleTheme::shade97Color);

} // namespace

namespace EditorDialog {

// Takes over the body in either case: it goes into the box, or is deleted when there is no host,
// so after a null result the caller must not touch it.
AlertOverlay* open(QWidget* body, const QString& objectName, double width, bool closeOnBackdrop,
                   const QString& title, bool closeMark) {
    QWidget* host = OverlayLayer::instance().host();
    if (!host) {
        delete body;
        return nullptr;
    }
    auto* box =
        new RoundedBox(QColor::fromRgba(StyleTheme::whiteColor), RoundedBox::Corners::all(w(8)));
    box->setObjectName(objectName);
    box->setFixedWidth(wi(width));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(wi(20), wi(12), wi(20), wi(20));
    column->setSpacing(wi(10));

    auto* overlay = new AlertOverlay(box, kBackdrop, host);
    // Turns null when the overlay is destroyed, so a tap handler that runs later does nothing.
    QPointer<AlertOverlay> guard = overlay;
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    // As wide as the close mark on the other side, which keeps the title centred between them.
    head->addSpacing(wi(24));
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    StyleTheme::font_black_31_16->applyTo(heading);
    head->addWidget(heading, 1);
    auto* close = new TapBox([guard] {
        if (guard)
            guard->close();
    });
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(wi(24), wi(24));
    auto* mark =
        new LocalPNG(QStringLiteral("ov_close_gray_n"), w(16), w(16), BoxFit::Contain, close);
    // Centres the 16-unit image in the 24-unit tap area: (24 - 16) / 2 = 4.
    mark->setGeometry(wi(4), wi(4), wi(16), wi(16));
    // Lets a tap on the image reach the TapBox beneath it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(close, 0, Qt::AlignTop);
    close->setVisible(closeMark);
    column->addLayout(head);
    column->addWidget(body);
    if (closeOnBackdrop)
        overlay->setOnBackdrop([guard] {
            if (guard)
                guard->close();
        });
    overlay->open();
    return overlay;
}

// The field needs its object name beforehand, since the label's is derived from it: "url" gives
// "urlLabel". The holder becomes the parent of both.
QWidget* labelledField(const QString& label, QLineEdit* field) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(4));
    auto* text = new QLabel(label);
    text->setObjectName(field->objectName() + QStringLiteral("Label"));
    text->setTextFormat(Qt::PlainText);
    StyleTheme::font_black_31_12->applyTo(text);
    column->addWidget(text);
    column->addWidget(field);
    return holder;
}

QLineEdit* field(const QString& name, const QString& hint, int maxLength, double border) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    edit->setFixedHeight(wi(40));
    StyleTheme::font_black_31_14->applyTo(edit);
    // The least width in pixels, rounded up: a border of 1 stays at least 1 pixel and one of 1.5
    // at least 2, even where scaling makes wi(border) smaller.
    const int least = int(std::ceil(border));
    // Arguments fill the markers by number, not by position, so the colour, %4, comes last
    // although it stands second in the text.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: %1px solid %4; border-radius: "
                                       "%2px; padding: 0 %3px; background: white; }")
                            .arg(std::max(least, wi(border)))
                            .arg(wi(4))
                            .arg(wi(8))
                            .arg(StyleTheme::css(StyleTheme::black31Color)));
    return edit;
}

PillButton* confirmButton(const QString& name) {
    auto* button =
        new PillButton(Utils::txt(QStringLiteral("quren")),
                       QColor::fromRgba(StyleTheme::red246Color), StyleTheme::font_white_255_14);
    button->setObjectName(name);
    button->setMetrics(w(40), w(20), w(4));
    button->setFixedHeight(wi(40));
    return button;
}

} // namespace EditorDialog
