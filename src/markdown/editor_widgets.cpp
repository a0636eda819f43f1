/*
 * Builds the buttons, boxes and rows that the editor pages share. Sizes go through the design-unit
 * helpers w and wi, and object names are set so that a part can be found by name. The callbacks
 * are tied to a context object, not to the widget, so destroying the context disconnects them.
 */
#include "markdown/editor_widgets.h"

#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_box.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace EditorWidgets {

PillButton* redButton(const QString& name, const QString& key, double width) {
    auto* button = new PillButton(Utils::txt(key), QColor::fromRgba(StyleTheme::red246Color),
                                  StyleTheme::font_white_255_14);
    button->setObjectName(name);
    button->setMetrics(w(32), 0, w(3));
    button->setFixedSize(wi(width), wi(32));
    return button;
}

RoundedBox* borderedBox(const QString& name) {
    auto* box = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(3)));
    box->setObjectName(name);
    // The border never gets thinner than one pixel: if w(1) came to 0.7, 1.0 would be used.
    box->setBorder(QColor::fromRgba(StyleTheme::gray186Color), std::max(1.0, w(1)));
    box->setFixedHeight(wi(40));
    return box;
}

// The field belongs to the box through its layout, so the pointer handed out through `field` is
// valid only while the box lives.
RoundedBox* titleBox(QObject* context, std::function<void(const QString&)> onChanged,
                     QLineEdit** field) {
    RoundedBox* box = borderedBox(QStringLiteral("titleBox"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(wi(10), 0, wi(10), 0);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("titleField"));
    edit->setFrame(false);
    edit->setMaxLength(50);
    edit->setPlaceholderText(Utils::txt(QStringLiteral("qtxxbt")));
    StyleTheme::font_black_31_14->applyTo(edit);
    QObject::connect(edit, &QLineEdit::textChanged, context, std::move(onChanged));
    line->addWidget(edit);
    if (field)
        *field = edit;
    return box;
}

// The returned layout has no parent yet. The caller must add it to a widget's layout, which is
// when the buttons get their parent widget.
QHBoxLayout* actionRow(QObject* context, const QString& publishKey, std::function<void()> onPreview,
                       std::function<void()> onPublish) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The leading stretch takes all spare width and so pushes both buttons to the right.
    row->addStretch(1);
    PillButton* preview = redButton(QStringLiteral("previewButton"), QStringLiteral("yulan"), 60);
    QObject::connect(preview, &QAbstractButton::clicked, context, std::move(onPreview));
    row->addWidget(preview);
    row->addSpacing(wi(20));
    PillButton* publish = redButton(QStringLiteral("publishButton"), publishKey, 120);
    QObject::connect(publish, &QAbstractButton::clicked, context, std::move(onPublish));
    row->addWidget(publish);
    return row;
}

} // namespace EditorWidgets
