/*
 * Makes a header and a centred text once and returns the same views at every build; the back arrow
 * and a click on the body both run finish.
 */
#include "page/empty_page_state.h"

#include "page/page_header.h"
#include "text/text_table.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <QLabel>
#include <QVBoxLayout>

QString EmptyPageState::bodyText() {
    return QStringLiteral("404 not found page, please click back");
}

QWidget* EmptyPageState::appbar() {
    if (!m_header) {
        m_header = new PageHeader;
        m_header->setLeading(PageHeader::backArrow(40, 40, [this] { finish(); }));
        m_header->setTitle(Utils::txt(QStringLiteral("404ym")));
    }
    m_header->relayout();
    return m_header;
}

QWidget* EmptyPageState::pageBody() {
    // This pointer is separate from the base class's private one, so a scale change does not clear
    // it.
    if (!m_body) {
        m_body = new TapBox([this] { finish(); });
        m_body->setCursor(Qt::ArrowCursor);
        auto* layout = new QVBoxLayout(m_body);
        auto* label = new QLabel(bodyText());
        label->setObjectName(QStringLiteral("emptyPageText"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignCenter);
    }
    // Applied at every build, because the kept label has to take the font for the current scale.
    StyleTheme::font_black_31_16_semi->applyTo(m_body->findChild<QLabel*>());
    return m_body;
}
