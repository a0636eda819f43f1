/*
 * Lays out question and answer pairs from the stored configuration in a scroll area. The body
 * build leaves its result in m_shown, and render() picks the status from that number alone, so the
 * two must agree on -1 as the mark for nothing to show.
 */
#include "mine/mine_norquestion_page.h"

#include "cards/utils_views.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/screen_kit.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::wi;

MineNorquestionPage::MineNorquestionPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineNorquestionPage::cState() {
    return new MineNorquestionPageState;
}

void MineNorquestionPageState::onCreate() {
    setAppTitle({.title = Utils::txt("chjwt")});
}

QWidget* MineNorquestionPageState::pageBody() {
    // A body that already stands is reused, and m_shown keeps the count from its build.
    if (QWidget* built = builtBody())
        return built;
    const auto& config = BaseStore::instance().config();
    if (!config || config->help.isEmpty()) {
        // The empty view stands in for the body (`render`).
        m_shown = -1;
        return nullptr;
    }
    // A group without items gives 0, which is not below zero, so render() still chooses the
    // content status.
    const auto& items = config->help.first().items;
    m_shown = int(items.size());
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    const int side = int(StyleTheme::singleMargin());
    outer->setContentsMargins(side, 0, side, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(wi(13), wi(10), wi(13), wi(10));
    column->setSpacing(0);
    for (const auto& item : items) {
        auto* question = new QLabel(item.question);
        question->setObjectName(QStringLiteral("question"));
        // Without this QLabel guesses the format, and a question holding tags would be drawn as
        // rich text.
        question->setTextFormat(Qt::PlainText);
        question->setWordWrap(true);
        StyleTheme::font_black_31_18_semi.now().applyTo(question);
        // At most two lines.
        question->setMaximumHeight(QFontMetrics(question->font()).lineSpacing() * 2 + 2);
        column->addWidget(question);
        column->addSpacing(wi(10));
        QLabel* answer = Utils::getContentSpan(item.answer, {.isCopy = true});
        answer->setObjectName(QStringLiteral("answer"));
        answer->setWordWrap(true);
        column->addWidget(answer);
        column->addSpacing(wi(30));
    }
    // The resizable scroll area stretches the content to its own height; the stretch takes the
    // spare room, so a few questions stay at the top.
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return body;
}

void MineNorquestionPageState::render() {
    setStatus(m_shown < 0 ? Status::Empty : Status::Content);
}
