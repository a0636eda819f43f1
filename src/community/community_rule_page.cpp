/*
 * Shows the posting rules from the configuration as selectable text with a confirm button below.
 * pageBody() builds the scrolling column once and wires the button to confirm(). That call records
 * the confirmation, announces it on the event bus and then closes the page, with m_confirmed
 * keeping the sequence to a single run.
 */
#include "community/community_rule_page.h"

#include "global/app_global.h"
#include "page/split_view.h"
#include "store/base_store.h"
#include "store/box_keys.h"
#include "store/util_eventbus.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/gradient_button.h"
#include "widgets/screen_kit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::wi;

CommunityRulePage::CommunityRulePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* CommunityRulePage::cState() {
    return new CommunityRulePageState;
}

QString CommunityRulePageState::rulesText() {
    const auto& config = BaseStore::instance().config();
    // Two levels can be absent, the stored configuration and the settings inside it, and the
    // second is only reached through the first, so the order of the tests matters.
    if (!config || !config->config)
        return {};
    return config->config->post_rule;
}

void CommunityRulePageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("qydfbgz"))});
}

QWidget* CommunityRulePageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ruleBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so long rules wrap instead of running out sideways,
    // where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);

    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(wi(220), 0, wi(220), 0);
    layout->setSpacing(0);
    layout->addSpacing(wi(30));

    // Plain text, so that the line breaks of the rules stay and no markup is read.
    auto* text = new QLabel(rulesText());
    text->setObjectName(QStringLiteral("ruleText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StyleTheme::font_gray_102_14.now().applyTo(text);
    layout->addWidget(text);
    layout->addSpacing(wi(100));

    auto* button = new GradientButton(Utils::txt(QStringLiteral("ddxctl")), 40, 3);
    button->setObjectName(QStringLiteral("ruleConfirm"));
    connect(button, &QAbstractButton::clicked, this, &CommunityRulePageState::confirm);
    layout->addWidget(button);
    // Takes up the spare height under short rules, so the button stays below the text instead of
    // the rows spreading apart.
    layout->addStretch(1);

    // Set once the column has its layout; the scroll area then owns the column and everything in
    // it.
    scroll->setWidget(column);
    m_body = scroll;
    return m_body;
}

void CommunityRulePageState::confirm() {
    // A second tap before the page has gone must not close the page under it.
    if (m_confirmed)
        return;
    // Set before the write and the event, so a call arriving while those run already finds it.
    // Without a settings box the write is skipped, but the event still fires and the page still
    // closes.
    m_confirmed = true;
    if (AppGlobal::settingsBox)
        BoxKeys::readRule.write(*AppGlobal::settingsBox, 1);
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("readrule")));
    // Only this page closes, and only while it is a page of the pane.
    SplitView* split = SplitView::of(this);
    if (split && split->pageOf(this))
        finish();
}
