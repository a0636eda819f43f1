#include "overlays/load_status.h"

#include "overlays/loading_overlay.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "widgets/spinner.h"
#include "widgets/tap_box.h"
#include "widgets/tap_rule.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

const QColor kHintColor = QColor::fromRgba(0xFFCCCCCC);

QLabel* hintLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A column of a picture (or spinner), a gap and a text, centred in whatever space it is given.
// Its sizes are design units: `size` sets the top's size, and with the gap (in design units) and
// the text's size it is applied again at every new scale.
QWidget* centredColumn(QWidget* box, QWidget* top, double gap, QLabel* label, int textSize,
                       std::function<void()> size) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(top, 0, Qt::AlignHCenter);
    layout->addSpacing(0);
    QSpacerItem* spacer = layout->itemAt(layout->count() - 1)->spacerItem();
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    ScreenScaler::follow(box, [=] {
        size();
        spacer->changeSize(0, px(w(gap)), QSizePolicy::Minimum, QSizePolicy::Fixed);
        StyleTheme::font({.size = textSize, .color = kHintColor}).applyTo(label);
        layout->invalidate();
    });
    return box;
}

} // namespace

QWidget* LoadStatus::showLoading(bool visible, const std::optional<QString>& text) {
    auto* box = new QWidget;
    if (!visible)
        return box;
    auto* spinner = new Spinner(QColor::fromRgba(StyleTheme::red246Color), w(30), 2);
    return centredColumn(box, spinner, 15,
                         hintLabel(text.value_or(Utils::txt(QStringLiteral("zzjzsh")))), 12,
                         [spinner] {
                             const int side = std::max(1, px(w(30)));
                             spinner->setFixedSize(side, side);
                         });
}

QWidget* LoadStatus::noData(const std::optional<QString>& text) {
    // The picture's height is fixed; only its width follows the window.
    auto* picture = new LocalPNG(QStringLiteral("ov_nodata"), w(285), 169, BoxFit::Cover);
    return centredColumn(new QWidget, picture, 10,
                         hintLabel(text.value_or(Utils::txt(QStringLiteral("zwsj")))), 14,
                         [picture] { picture->setBoxSize(w(285), 169); });
}

QWidget* LoadStatus::netErrorWork(std::function<void()> onTap, const std::optional<QString>& text) {
    // A retry brings the screen's content under the pointer: the rest of its gesture is its own.
    auto* target = new TapBox([onTap = std::move(onTap)] {
        TapRule::endGesture();
        if (onTap)
            onTap();
    });
    auto* picture = new LocalPNG(QStringLiteral("ov_no_network"), w(291), w(156), BoxFit::Cover);
    return centredColumn(target, picture, 5,
                         hintLabel(text.value_or(Utils::txt(QStringLiteral("zzsb")))), 14,
                         [picture] { picture->setBoxSize(w(291), w(156)); });
}

BusyView LoadStatus::showSLoading(const QString& text) {
    // The spinner keeps the toolkit's own size and stroke.
    QWidget* content =
        LoadingOverlay::spinnerColumn(QColor::fromRgba(StyleTheme::red246Color), 36, 4, w(15), text,
                                      StyleTheme::font({.size = 12, .color = kHintColor}));
    QColor backdrop(0, 0, 0);
    backdrop.setAlphaF(0.45);
    return BusyView(OverlayLayer::instance().showLoading(content, backdrop));
}
