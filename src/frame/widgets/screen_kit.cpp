/*
 * Helpers for building screens: labels in a text style, layouts emptied for refilling, and slim
 * scroll bars. The label helpers build on one another, and scaledLabel adds a callback that
 * applies the style afresh.
 */
#include "widgets/screen_kit.h"

#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>

namespace Utils {

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // By default QLabel guesses the format and would render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    return label;
}

QLabel* plainLabel(const QString& text, const StyleTheme::NamedStyle& style, QWidget* parent) {
    return plainLabel(text, style.now(), parent);
}

// The callback keeps the address of `style`, not a copy, so a temporary must not be passed.
QLabel* scaledLabel(const QString& text, const StyleTheme::NamedStyle& style, QWidget* parent) {
    QLabel* label = plainLabel(text, style, parent);
    // The named styles live for the whole run.
    ScreenScaler::follow(label, [label, named = &style] { named->now().applyTo(label); });
    return label;
}

TextStyle styleOf(int size, QRgb color, int weight, TextDecoration decoration) {
    // fromRgba keeps the alpha byte: 0xFFCCCCCC is opaque, 0x00CCCCCC fully transparent.
    return StyleTheme::font({.size = size,
                             .color = QColor::fromRgba(color),
                             .weight = weight,
                             .decoration = decoration});
}

void clearLayout(QLayout* layout) {
    if (!layout)
        return;
    // Taking item 0 moves the others up, so the loop ends when takeAt returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, so the widget is hidden and detached now to
            // vanish at once.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt hands the item over to the caller. A nested layout is its own item, so this
        // deletes it after it was emptied; deleting a widget's item leaves the widget alone.
        delete item;
    }
}

void clearBox(QWidget* holder) {
    if (QLayout* old = holder ? holder->layout() : nullptr) {
        clearLayout(old);
        // A widget accepts a new layout only once the old one is gone, so emptying it would not be
        // enough.
        delete old;
    }
}

void thinScrollBar(QScrollBar* bar) {
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:%1px;margin:0;}"
                       "QScrollBar::handle:vertical{background:%2;border-radius:%3px;"
                       "min-height:%4px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
            .arg(DesktopExtension::wi(6))
            .arg(StyleTheme::css(StyleTheme::gray204Color))
            .arg(DesktopExtension::wi(3))
            .arg(DesktopExtension::wi(30)));
}

void thinScrollBars(QAbstractScrollArea* area) {
    // A bar that is switched off stays off; only the always-on policy is relaxed.
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    thinScrollBar(area->verticalScrollBar());
}

} // namespace Utils
