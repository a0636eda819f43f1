#include "home/home_page.h"

#include "text/text_table.h"
#include "theme/style_theme.h"

#include <QLabel>
#include <QVBoxLayout>

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Utils::txt(QStringLiteral("souye")));
    label->setObjectName(QStringLiteral("tabPlaceholder"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    StyleTheme::font_gray_153_14->applyTo(label);
    layout->addWidget(label);
}
