#include "markdown/editor_widgets.h"

#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_box.h"

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace EditorWidgets {

PillButton* redButton(const QString& name, const QString& key, double width) {
    auto* button = new PillButton(Utils::txt(key), QColor::fromRgba(StyleTheme::red246Color),
                                  StyleTheme::font_white_255_14.now());
    button->setObjectName(name);
    button->setMetrics(w(32), 0, w(3));
    button->setFixedSize(wi(width), wi(32));
    return button;
}

RoundedBox* borderedBox(const QString& name) {
    auto* box = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(3)));
    box->setObjectName(name);
    box->setBorder(QColor::fromRgba(StyleTheme::gray186Color), std::max(1.0, w(1)));
    box->setFixedHeight(wi(40));
    return box;
}

} // namespace EditorWidgets
