/*
 * Builds a form with one price field per plan and sends the three prices in a single request.
 * onCreate() fills m_plans, pageBody() makes a field for each entry and copies the typed text back
 * into it, and save() reads m_plans, not the fields. The order of the entries is a contract: 0, 1
 * and 2 are month, quarter and year in the fields, the request and the stored user. The reply may
 * arrive after the page has gone, so its handler holds the page through a QPointer.
 */
#include "mine/mine_subscript_set_page.h"

#include "api/payment_api.h"
#include "inputs/input_filter.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/gradient_button.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

QString coinsOf(const Json& plan) {
    return QString::fromStdString(plan.value("coins", std::string()));
}

/// The entered price as an integer; 9 digits at most always fit.
qint64 priceOf(const QString& coins) {
    return coins.toLongLong();
}

} // namespace

MineSubscriptSetPage::MineSubscriptSetPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSubscriptSetPage::cState() {
    return new MineSubscriptSetPageState;
}

void MineSubscriptSetPageState::onCreate() {
    setAppTitle({.title = Utils::txt("dyueset")});
    const QString describe = Utils::txt("kdescrib");
    const struct {
        const char* title;
        const char* days;
    } plans[] = {{"yuek", "30"}, {"jijk", "90"}, {"niank", "360"}};
    for (const auto& plan : plans) {
        QString subtitle = describe;
        // Each 0 in the description is the place for the days and becomes 30, 90 or 360, so a new
        // wording of that text must not contain another zero.
        subtitle.replace(QLatin1Char('0'), QString::fromLatin1(plan.days));
        // The price starts at "0" while its field starts empty and shows the hint; save() refuses
        // both values, so an untouched plan is not sent.
        m_plans.push_back({{"title", Utils::txt(plan.title).toStdString()},
                           {"subtitle", subtitle.toStdString()},
                           {"coins", "0"}});
    }
}

QWidget* MineSubscriptSetPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    auto* content = new TapBox([this] { Utils::unFocusNode(this); });
    content->setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(content);
    const int side = int(StyleTheme::singleMargin());
    column->setContentsMargins(side, wi(15), side, wi(20));
    column->setSpacing(wi(10));
    for (size_t i = 0; i < m_plans.size(); ++i) {
        auto* head = new QLabel;
        // Rich text lets one label hold the dark title and the grey subtitle. The three parts go
        // in through a single arg() call, so a percent sign inside a text is not taken for a
        // placeholder.
        head->setTextFormat(Qt::RichText);
        // Both parts are our own texts, escaped all the same.
        head->setText(QStringLiteral("%1 <span style=\"color:%3\">%2</span>")
                          .arg(QString::fromStdString(m_plans[i]["title"]).toHtmlEscaped(),
                               QString::fromStdString(m_plans[i]["subtitle"]).toHtmlEscaped(),
                               StyleTheme::css(StyleTheme::gray153Color)));
        StyleTheme::font_black_31_14.now().applyTo(head);
        column->addWidget(head);
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("clubPriceBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The rule is tied to the object name so that the grey ground stays on the box and does
        // not spread to the field inside.
        box->setStyleSheet(QStringLiteral("#clubPriceBox{background:%1;border-radius:%2px;}")
                               .arg(StyleTheme::css(StyleTheme::gray244Color))
                               .arg(wi(5)));
        box->setFixedHeight(wi(44));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(wi(13), 0, wi(13), 0);
        // The fields are made once and kept at a new scale, with the prices typed.
        if (qsizetype(i) == m_fields.size()) {
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("clubPrice%1").arg(i));
            field->setFrame(false);
            field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
            field->setPlaceholderText(Utils::txt("qsrdyjb"));
            field->setInputMethodHints(Qt::ImhDigitsOnly);
            new InputFilter(field, QStringLiteral("[0-9]"), kPriceCap);
            // The field's text after its filter, not the text the change was signalled with.
            connect(field, &QLineEdit::textChanged, this,
                    [this, i, field] { m_plans[i]["coins"] = field->text().toStdString(); });
            // Appended in plan order, so index i means the same plan in m_plans and m_fields. On a
            // later build the list is already full and the stored field is reused.
            m_fields << field;
        }
        QLineEdit* field = m_fields.at(qsizetype(i));
        StyleTheme::font_black_31_14.now().applyTo(field);
        row->addWidget(field);
        column->addWidget(box);
        column->addSpacing(wi(10));
    }
    auto* confirm = new GradientButton(Utils::txt("quren"), 44, 5);
    confirm->setObjectName(QStringLiteral("clubPriceConfirm"));
    connect(confirm, &QAbstractButton::clicked, this, [this] { save(); });
    column->addWidget(confirm);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Checks the plans in order and stops at the first that is empty or still "0": with "100", "0" and
// "900" it shows the hint at the second plan and sends nothing.
void MineSubscriptSetPageState::save() {
    QStringList coins;
    for (const Json& plan : m_plans) {
        const QString value = coinsOf(plan);
        if (value.isEmpty() || value == QLatin1String("0")) {
            Utils::showText(Utils::txt("qsrdyjb"));
            return;
        }
        coins << value;
    }
    auto* busy = new BusyRequest(Utils::txt("jzz"));
    QPointer<MineSubscriptSetPageState> self(this);
    reqSubscriptSet(coins[0], coins[1], coins[2], busy,
                    [self, busy, coins](std::optional<RawResponseModel> reply) {
                        // Comes before the returns below, so the busy request is also finished on
                        // a failure or when the page has gone.
                        busy->finish();
                        if (!reply || reply->status != 1) {
                            Utils::showText(reply ? reply->msg : QString(), {.time = 3});
                            return;
                        }
                        // The saved prices reach the store even when the page has gone meanwhile.
                        const auto store = [coins] {
                            // Without a stored user there is nothing to update; otherwise the
                            // changed record goes back through setUser().
                            if (auto user = BaseStore::instance().user()) {
                                user->post_club_month = priceOf(coins[0]);
                                user->post_club_quarter = priceOf(coins[1]);
                                user->post_club_year = priceOf(coins[2]);
                                BaseStore::instance().setUser(*user);
                            }
                        };
                        if (!self) {
                            store();
                            return;
                        }
                        // While the page is open, storing waits for the confirm button and comes
                        // before the page finishes.
                        Utils::showDialog([] { return Utils::dialogText(Utils::txt("dyszdone")); },
                                          {.confirm = [self, store] {
                                              store();
                                              // Tested again because the page may be destroyed
                                              // while the dialog is open.
                                              if (self)
                                                  self->finish();
                                          }});
                    });
}
