/*
 * Builds three pop-ups over the overlay layer's window: the update notice, the advert and the
 * announcement. Each makes its content panel first, hands it to an overlay, fills it in and opens
 * the overlay last; with no host window the panel is deleted and null is returned. Buttons and
 * backdrop taps go through closeThen, which closes the pop-up before it runs the caller's action,
 * while the site link runs its action with the notice left open. The update notice and the
 * announcement share a picture-topped card with scrolling text.
 */
#include "shell/update_sysalert.h"

#include "cards/utils_views.h"
#include "images/netimage_tool.h"
#include "overlays/alert_overlay.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// The dimmed backdrop of the pop-ups: black at 38 %.
const QColor kBackdrop = QColor(0, 0, 0, 97);
constexpr QRgb kLinkBlue = 0xFF5ABBF9;

// On a null return the content is already deleted, and with it the card and layout inside, so a
// caller must leave at once without using its pointers.
AlertOverlay* makeOverlay(QWidget* content) {
    QWidget* host = OverlayLayer::instance().host();
    if (!host) {
        delete content;
        return nullptr;
    }
    // Opened by the caller once its content is complete, so that it shows whole at once.
    return new AlertOverlay(content, kBackdrop, host);
}

// Runs `then` after the pop-up has gone, so that a pop-up `then` opens lies on top.
std::function<void()> closeThen(AlertOverlay* overlay, const std::function<void()>& then) {
    return [overlay, then] {
        // Further taps are dropped once the overlay reports itself closed, which keeps the action
        // from running again.
        if (overlay->isClosed())
            return;
        overlay->close();
        if (then)
            then();
    };
}

// Makes a button of 110 by 36 design units with no parent; the caller's layout has to take it in.
PillButton* pill(const QString& name, const QString& key, QRgb color) {
    auto* button = new PillButton(Utils::txt(key), QColor::fromRgba(color),
                                  StyleTheme::font({.size = 13, .color = Qt::white}));
    button->setObjectName(name);
    button->setMetrics(w(36), 0, w(18));
    button->setFixedSize(wi(110), wi(36));
    return button;
}

QLabel* linkText(const QString& name, const QString& key, int size) {
    auto* label = new QLabel(Utils::txt(key));
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    StyleTheme::font({.size = size,
                      .color = QColor::fromRgba(kLinkBlue),
                      .decoration = TextDecoration::Underline})
        .applyTo(label);
    return label;
}

// Wraps `child` in a box without margins, so the area that takes taps is exactly the child's. The
// box takes over the object name too, so a lookup by that name can meet either widget.
TapBox* tappable(QWidget* child, std::function<void()> onTap) {
    auto* box = new TapBox(std::move(onTap));
    box->setObjectName(child->objectName());
    box->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return box;
}

// A scrollable column of the lines, on white; the web addresses in them can be tapped.
QScrollArea* linesColumn(const QStringList& lines) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("lines"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wi(6));
    for (const QString& line : lines)
        layout->addWidget(Utils::getContentSpan(line));
    // The stretch takes the height left over, so a few short lines stay at the top instead of
    // spreading out.
    layout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    scroll->setWidget(column);
    // The longer selector passes through the viewport to the column, so the white of the card
    // shows behind the text.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    return scroll;
}

// A fixed-size pop-up: the head picture and, overlapping it by 2 units, a white card with
// rounded lower corners.
QWidget* headedCard(const QString& picture, double height, double pictureHeight,
                    QVBoxLayout** cardLayout) {
    auto* panel = new QWidget;
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setFixedSize(wi(UpdateSysAlert::kAlertWidth), wi(height));
    // Placed by hand: the card runs 2 units up under the picture, which a layout cannot do.
    auto* head = new LocalPNG(picture, w(UpdateSysAlert::kAlertWidth), w(pictureHeight),
                              BoxFit::Fill, panel);
    head->setGeometry(0, 0, wi(UpdateSysAlert::kAlertWidth), wi(pictureHeight));
    auto* card = new QFrame(panel);
    card->setObjectName(QStringLiteral("alertCard"));
    card->setStyleSheet(QStringLiteral("#alertCard { background: white; "
                                       "border-bottom-left-radius: %1px; "
                                       "border-bottom-right-radius: %1px; }")
                            .arg(wi(15)));
    // For a height of 440 and a picture of 144 at factor 1, the card starts at 142 and is 298
    // high, which fills the panel to its lower edge.
    const int top = wi(pictureHeight) - wi(2);
    card->setGeometry(0, top, panel->width(), panel->height() - top);
    // The card was made later and would lie over the picture's lower edge, so the picture is
    // brought to the front.
    head->raise();
    *cardLayout = new QVBoxLayout(card);
    (*cardLayout)->setContentsMargins(wi(20), wi(12), wi(20), wi(18));
    (*cardLayout)->setSpacing(wi(12));
    return panel;
}

} // namespace

// A null text gives no lines at all, while an empty one that is not null gives a single empty
// line. Empty parts are kept: "a##b" becomes "a", "" and "b".
QStringList UpdateSysAlert::textLines(const QString& text) {
    if (text.isNull())
        return {};
    return text.split(u'#');
}

// Stacks the title, the scrolling tips, the buttons and the site link in the card. No backdrop
// action is set here, unlike in the other two pop-ups.
AlertOverlay* UpdateSysAlert::showUpdateAlert(Action cancel, Action confirm, Action solution,
                                              bool must, Action officialSite, const QString& tips) {
    Q_UNUSED(solution);
    QVBoxLayout* card = nullptr;
    QWidget* panel = headedCard(QStringLiteral("ov_update_up_bg"), 440, 144, &card);
    panel->setObjectName(QStringLiteral("updateAlert"));
    AlertOverlay* overlay = makeOverlay(panel);
    if (!overlay)
        return nullptr;

    auto* title = new QLabel(Utils::txt(QStringLiteral("fxxbb")));
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    StyleTheme::font({.size = 18, .color = QColor::fromRgba(StyleTheme::black31Color)})
        .applyTo(title);
    card->addWidget(title);
    card->addWidget(linesColumn(textLines(tips)), 1);

    // The update button closes the notice on the desktop also when the update is a must: the
    // package opens in the browser and the program stays usable meanwhile.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    PillButton* update =
        pill(QStringLiteral("update"), QStringLiteral("ljgx"), StyleTheme::red246Color);
    QObject::connect(update, &PillButton::clicked, overlay, closeThen(overlay, confirm));
    // A required update has its single button centred between two stretches; otherwise the later
    // button stands at the left and the update button at the right.
    if (must) {
        buttons->addStretch(1);
        buttons->addWidget(update);
        buttons->addStretch(1);
    } else {
        PillButton* later =
            pill(QStringLiteral("later"), QStringLiteral("zbgx"), StyleTheme::gray204Color);
        QObject::connect(later, &PillButton::clicked, overlay, closeThen(overlay, cancel));
        buttons->addWidget(later);
        buttons->addStretch(1);
        buttons->addWidget(update);
    }
    card->addLayout(buttons);

    auto* site = tappable(linkText(QStringLiteral("officialSite"), QStringLiteral("gwgx"), 15),
                          [officialSite] {
                              // Calling an empty std::function throws, so with this check a caller
                              // may pass none and the link then does nothing.
                              if (officialSite)
                                  officialSite();
                          });
    card->addWidget(site, 0, Qt::AlignHCenter);
    panel->adjustSize();
    overlay->open();
    return overlay;
}

// Lays the picture above the close mark on a panel that has no ground of its own and no fixed
// size, so its size comes from the layout.
AlertOverlay* UpdateSysAlert::showAvtivetysAlert(const AlertAdsModel& ad, Action onTap,
                                                 Action cancel) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("advertAlert"));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    AlertOverlay* overlay = makeOverlay(panel);
    if (!overlay)
        return nullptr;

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(20));
    auto* picture = new TapBox(closeThen(overlay, onTap));
    picture->setObjectName(QStringLiteral("picture"));
    picture->setCursor(Qt::PointingHandCursor);
    // The server's sizes are kept inside the window, with room for the close mark below, and so
    // is the picture decoded for them.
    const QWidget* host = OverlayLayer::instance().host();
    const int maxWidth = host->width();
    // The subtraction can go below zero in a very low window; std::clamp needs an upper bound not
    // below the lower one.
    const int maxHeight = std::max(0, host->height() - wi(20) - wi(35));
    // Each side is limited on its own, so the proportions can change: in a window of 1138 by 761
    // at factor 1, an advert of 2000 by 1000 gets 1138 by 706.
    picture->setFixedSize(std::clamp(wi(double(ad.width)), 0, maxWidth),
                          std::clamp(wi(double(ad.height)), 0, maxHeight));
    auto* image = new NetImageTool(ad.img_url, picture->width(), picture->height(), BoxFit::Cover);
    image->setObjectName(QStringLiteral("advertImage"));
    // Taps belong to the box around the picture.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(image);
    column->addWidget(picture, 0, Qt::AlignHCenter);

    auto* closeMark = new TapBox(closeThen(overlay, cancel));
    closeMark->setObjectName(QStringLiteral("close"));
    closeMark->setCursor(Qt::PointingHandCursor);
    closeMark->setFixedSize(wi(35), wi(35));
    auto* markLayout = new QHBoxLayout(closeMark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(new LocalPNG(QStringLiteral("ov_alert_close"), w(35), w(35)));
    column->addWidget(closeMark, 0, Qt::AlignHCenter);

    overlay->setOnBackdrop(closeThen(overlay, cancel));
    // The gap between the picture and the close mark shows the backdrop, and acts as it.
    overlay->setContentSeeThrough(true);
    panel->adjustSize();
    overlay->open();
    return overlay;
}

// Built like the update notice but without a title row, so the message takes all the height above
// the confirm button.
AlertOverlay* UpdateSysAlert::showAnnounceAlert(Action onClose, Action onConfirm,
                                                const QString& message) {
    QVBoxLayout* card = nullptr;
    QWidget* panel = headedCard(QStringLiteral("ov_system_notice"), 430, 112, &card);
    panel->setObjectName(QStringLiteral("announceAlert"));
    AlertOverlay* overlay = makeOverlay(panel);
    if (!overlay)
        return nullptr;

    card->addWidget(linesColumn(textLines(message)), 1);
    PillButton* confirm =
        pill(QStringLiteral("confirm"), QStringLiteral("quren"), StyleTheme::red246Color);
    QObject::connect(confirm, &PillButton::clicked, overlay, closeThen(overlay, onConfirm));
    card->addWidget(confirm, 0, Qt::AlignHCenter);

    overlay->setOnBackdrop(closeThen(overlay, onClose));
    panel->adjustSize();
    overlay->open();
    return overlay;
}
