/*
 * Assembles the link and video dialogs from the shared editor dialog parts and wires their buttons
 * to the caller's callbacks. Each dialog is built as a body widget first and then opened; whatever
 * needs the overlay itself, such as closing it or changing its close mark, is wired only after
 * opening has returned one. The link dialog checks its input and closes itself, while the video
 * dialog leaves both the check and the closing to the callbacks.
 */
#include "markdown/markdown_dialogs.h"

#include "markdown/editor_dialog.h"
#include "markdown/label_translator.h"
#include "overlays/alert_overlay.h"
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

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// A row of the video dialog: the address (or its hint in grey) and an outlined pill.
TapBox* uploadRow(const QString& name, const QString& value, const QString& hint,
                  const QString& pill, std::function<void()> tap) {
    auto* row = new TapBox(std::move(tap));
    row->setObjectName(name);
    row->setFixedHeight(wi(36));
    // The cursor is only a hint: the hand shows while there is no value, but the tap callback is
    // installed either way.
    row->setCursor(value.isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* frame = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(4)), row);
    frame->setBorder(QColor::fromRgba(StyleTheme::gray204Color), std::max(1.0, w(1)));
    // The frame covers the whole row, so it has to let mouse events through for the TapBox beneath
    // to receive the taps.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fill = new QHBoxLayout(row);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(wi(10), 0, wi(6), 0);
    auto* text = new QLabel(value.isEmpty() ? hint : value);
    text->setObjectName(name + QStringLiteral("Text"));
    // Plain text keeps an address or hint that contains markup characters from being rendered as
    // rich text.
    text->setTextFormat(Qt::PlainText);
    text->setMinimumWidth(0);
    // With an ignored width hint, a long address is clipped inside the row instead of widening the
    // dialog.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StyleTheme::font_gray_153_12->applyTo(text);
    line->addWidget(text, 1);
    auto* button = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(12)));
    button->setBorder(QColor::fromRgba(StyleTheme::gray153Color), std::max(1.0, w(1)));
    auto* pillLayout = new QHBoxLayout(button);
    pillLayout->setContentsMargins(wi(10), wi(3), wi(10), wi(3));
    auto* pillText = new QLabel(pill);
    pillText->setTextFormat(Qt::PlainText);
    StyleTheme::font_gray_102_12->applyTo(pillText);
    pillLayout->addWidget(pillText);
    line->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

namespace MarkdownDialogs {

AlertOverlay* link(QObject* context, const QString& selected,
                   std::function<void(const QString& words, const QString& address)> onConfirm) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(10));
    QLineEdit* textField =
        EditorDialog::field(QStringLiteral("linkText"), Utils::txt(QStringLiteral("qsrnr")));
    // The selected words become the link text, so the writer usually has only the address left to
    // type; the focus set at the end follows from this and goes to the first field still empty.
    textField->setText(selected);
    QLineEdit* addressField =
        EditorDialog::field(QStringLiteral("linkAddress"), Utils::txt(QStringLiteral("qsrlj")));
    column->addWidget(
        EditorDialog::labelledField(LabelTranslator::translate(QStringLiteral("Text")), textField));
    column->addWidget(EditorDialog::labelledField(
        LabelTranslator::translate(QStringLiteral("Link")), addressField));
    column->addSpacing(wi(6));
    PillButton* confirm = EditorDialog::confirmButton(QStringLiteral("linkConfirm"));
    column->addWidget(confirm);
    // Enter in the address field has no handler here; the link is handed over by a click on the
    // confirm button.
    QObject::connect(textField, &QLineEdit::returnPressed, addressField,
                     [addressField] { addressField->setFocus(Qt::OtherFocusReason); });

    AlertOverlay* dialog = EditorDialog::open(body, QStringLiteral("linkDialog"), 400);
    if (!dialog)
        return nullptr;
    // The click handler must not keep a bare pointer to the dialog, since the callback it runs may
    // already have led to the dialog's destruction.
    QPointer<AlertOverlay> guard = dialog;
    QObject::connect(confirm, &QAbstractButton::clicked, context,
                     [guard, textField, addressField, onConfirm = std::move(onConfirm)] {
                         // Both texts are copied out before the callback runs, so the fields are
                         // not touched again afterwards.
                         const QString address = addressField->text();
                         const QString words = textField->text();
                         // With either field empty the click does nothing and the dialog stays
                         // open with what was typed. Only the empty string is refused; a text of
                         // blanks passes.
                         if (address.isEmpty() || words.isEmpty())
                             return;
                         onConfirm(words, address);
                         if (guard)
                             guard->close();
                     });
    (selected.isEmpty() ? textField : addressField)->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// The rows show the addresses as they are at this moment; nothing here updates them later, so a
// new upload needs the dialog built again to appear. The callbacks are moved out of `rows`, each
// of them once.
AlertOverlay* video(QObject* context, VideoRows rows) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(10));
    // The shared text names the 100 MB limit of other videos; this upload takes up to 500 MB.
    QString videoHint = Utils::txt(QStringLiteral("qxzbmbv"));
    // Changes every "100" in the text, so the hint must not contain that number in another sense.
    videoHint.replace(QStringLiteral("100"), QStringLiteral("500"));
    column->addWidget(uploadRow(QStringLiteral("coverRow"), rows.cover,
                                Utils::txt(QStringLiteral("scfm")),
                                Utils::txt(QStringLiteral("sctp")), std::move(rows.pickCover)));
    column->addWidget(uploadRow(QStringLiteral("videoRow"), rows.video, videoHint,
                                Utils::txt(QStringLiteral("scsp")), std::move(rows.pickVideo)));
    column->addSpacing(wi(6));
    PillButton* confirm = EditorDialog::confirmButton(QStringLiteral("videoConfirm"));
    column->addWidget(confirm);
    // Unlike the link dialog, this button does not close the dialog; that is up to the callback.
    QObject::connect(confirm, &QAbstractButton::clicked, context, std::move(rows.confirm));
    AlertOverlay* dialog = EditorDialog::open(body, QStringLiteral("videoDialog"), 400, false);
    if (!dialog)
        return nullptr;
    // The close mark is found by its object name, and its tap action is set to the caller's. If no
    // such child exists, `rows.close` is dropped silently.
    if (auto* close = dialog->findChild<TapBox*>(QStringLiteral("dialogClose")))
        close->setOnTap(std::move(rows.close));
    return dialog;
}

} // namespace MarkdownDialogs
