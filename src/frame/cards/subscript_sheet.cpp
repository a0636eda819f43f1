/*
 * Offers a creator's three club plans in a bottom sheet and hands the chosen one to a callback.
 * The constructor reads the plans and the owner's aff out of the item, builds the widgets, and
 * only then calls rebuild() and open(). Clicks on the rows and the button arrive through
 * eventFilter(), which tells them apart by object name and calls select() or confirm(). The
 * methods meet in m_selected: select() changes it, rebuild() derives the balance line, the button
 * text and the marks from it, and confirm() acts on it.
 */
#include "cards/subscript_sheet.h"

#include "cards/card_fields.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/screen_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <limits>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// The text of `key` marks the place of the number with "00": with a balance of 250, "00" becomes
// "250". Every "00" is replaced, and a text without one comes back unchanged, so the balance would
// not show.
QString withBalance(const QString& key, qint64 balance) {
    return Utils::txt(key).replace(QStringLiteral("00"), QString::number(balance));
}

// The plan's mark: a filled check circle when selected, an empty ring otherwise.
class PlanMark : public QLabel {
public:
    explicit PlanMark(QWidget* parent) : QLabel(parent) { setFixedSize(wi(16), wi(16)); }
    // Read only while painting, so a change shows once update() is called, as rebuild() does.
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring's 1.2 wide pen is centred on the edge and reaches 0.6 beyond it; the inset of 1
        // keeps that from being clipped.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(StyleTheme::red246Color));
            p.drawEllipse(r);
            QPen tick(Qt::white, w(1.6));
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            p.setPen(tick);
            // The corners are fractions of the circle, so the tick scales with it: for a circle 14
            // wide starting at 1, the x positions are about 4.8, 7.2 and 11.5.
            p.drawPolyline(
                QPolygonF({QPointF(r.left() + r.width() * 0.27, r.center().y()),
                           QPointF(r.left() + r.width() * 0.44, r.top() + r.height() * 0.7),
                           QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.33)}));
        } else {
            p.setPen(QPen(QColor::fromRgba(StyleTheme::black31Color), 1.2));
            p.drawEllipse(r);
        }
    }
};

} // namespace

// The order here is the order of the rows and the meaning of the index given to select(). The
// third value of each plan is passed to the callback as it stands.
QList<SubscriptSheet::Plan> SubscriptSheet::plans(const Json& item) {
    const Json& user = CardFields::at(item, "user");
    return {{Utils::txt("yuek"), CardFields::integer(user, "post_club_month"), "month"},
            {Utils::txt("jijk"), CardFields::integer(user, "post_club_quarter"), "quarter"},
            {Utils::txt("niank"), CardFields::integer(user, "post_club_year"), "year"}};
}

// A balance equal to the price is enough: 100 covers 100, 99 does not. confirm() makes the same
// comparison itself, so both must change together or the button's text will not match what it
// does.
SubscriptSheet::PriceState SubscriptSheet::priceState(qint64 balance, qint64 coins) {
    PriceState out;
    out.enough = balance >= coins;
    out.balanceLine = withBalance(out.enough ? "fbdzxjb" : "jbbzqcz", balance);
    out.button = Utils::txt(out.enough ? "querzf" : "kyjbzqwcz");
    return out;
}

// The plans, the aff and the balance are taken once, at opening; later changes to the item or to
// the reader's balance do not reach an open sheet.
SubscriptSheet::SubscriptSheet(QWidget* host, const Json& item, qint64 balance, OnPick onPick)
    : BottomSheet(host, {.dragToClose = true, .escapeCloses = false}), m_plans(plans(item)),
      m_aff(CardFields::integer(CardFields::at(item, "user"), "aff")), m_balance(balance),
      m_onPick(std::move(onPick)) {
    QWidget* body = panel();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(wi(20), wi(25), wi(20), wi(30));
    column->setSpacing(0);

    auto* close = Utils::plainLabel(QStringLiteral("✕"), StyleTheme::font_black_31_18, body);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setFixedSize(wi(20), wi(20));
    close->setAlignment(Qt::AlignCenter);
    column->addLayout(titleRow(
        Utils::plainLabel(Utils::txt("dyueff"), StyleTheme::font_black_31_18, body), close));
    column->addSpacing(wi(20));

    // One line: the grey description, a blank, and the red balance state after it.
    m_line = new QLabel(body);
    m_line->setObjectName(QStringLiteral("sheetBalance"));
    // rebuild() fills this label with HTML that colours part of the line, so the format is fixed
    // rather than left to detection.
    m_line->setTextFormat(Qt::RichText);
    m_line->setTextInteractionFlags(Qt::NoTextInteraction);
    StyleTheme::font_gray_153_13->applyTo(m_line);
    m_line->setWordWrap(true);
    column->addWidget(m_line);
    column->addSpacing(wi(20));

    for (int i = 0; i < m_plans.size(); ++i) {
        auto* row = new QWidget(body);
        // eventFilter() reads the plan's index back out of this name, so the prefix and the number
        // must keep this form.
        row->setObjectName(QStringLiteral("sheetPlan%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        row->installEventFilter(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(Utils::plainLabel(m_plans[i].title, StyleTheme::font_black_31_14, row));
        line->addStretch();
        line->addWidget(Utils::plainLabel(QString::number(m_plans[i].coins) + Utils::txt("jinb"),
                                          StyleTheme::font_black_31_14, row));
        line->addStretch();
        auto* mark = new PlanMark(row);
        line->addWidget(mark);
        // Appended in plan order, so that m_marks and m_plans share one index in rebuild().
        m_marks << mark;
        column->addWidget(row);
        column->addSpacing(wi(25));
    }
    column->addSpacing(wi(10));

    m_button = Utils::plainLabel({}, StyleTheme::font_white_255_14, body);
    m_button->setObjectName(QStringLiteral("sheetButton"));
    m_button->setAlignment(Qt::AlignCenter);
    m_button->setFixedHeight(wi(40));
    m_button->setCursor(Qt::PointingHandCursor);
    // The radius is half of the fixed height, 20 to 40 units, which makes the ends round.
    m_button->setStyleSheet(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                           "stop:0 #FF843A,stop:0.5 #FF002D,stop:1 #F50077);"
                                           "border-radius:%1px;color:#FFFFFF;")
                                .arg(wi(20)));
    m_button->installEventFilter(this);
    column->addWidget(m_button);

    // Needs the line, the button and all marks to exist, and gives them their first contents
    // before the sheet opens.
    rebuild();
    open();
}

// An index outside the plans is ignored, which keeps m_selected usable as an index without checks
// elsewhere.
void SubscriptSheet::select(int index) {
    if (index < 0 || index >= m_plans.size())
        return;
    m_selected = index;
    rebuild();
}

// Gives the plain balance text without the description and markup that m_line carries.
QString SubscriptSheet::balanceLine() const {
    return m_state;
}
QString SubscriptSheet::buttonText() const {
    return m_button->text();
}

void SubscriptSheet::rebuild() {
    const PriceState state = priceState(m_balance, m_plans[m_selected].coins);
    m_state = state.balanceLine;
    // The texts are escaped so that a "<" or "&" in them shows as itself. One arg() call fills all
    // three places, so a "%1" inside a text is not taken for a placeholder.
    m_line->setText(QStringLiteral("%1 <span style=\"color:%2\">%3</span>")
                        .arg(Utils::txt("dyuedesc").toHtmlEscaped(),
                             QColor(StyleTheme::font_red_246_13->color).name(),
                             m_state.toHtmlEscaped()));
    m_button->setText(state.button);
    for (int i = 0; i < m_marks.size(); ++i) {
        // The cast holds because the constructor puts nothing but PlanMark objects into m_marks.
        static_cast<PlanMark*>(m_marks[i])->on = i == m_selected;
        m_marks[i]->update();
    }
}

void SubscriptSheet::confirm() {
    // Everything needed after close() is copied to locals first, so no member is read even if
    // closing destroys the sheet. The QPointer turns null should the host go away too.
    const Plan plan = m_plans[m_selected];
    QPointer<QWidget> host = parentWidget();
    // A balance below the price leads to the gold centre page instead, and the callback is not
    // called.
    if (m_balance < plan.coins) {
        close();
        Utils::hooks().jumpRoute(host, QStringLiteral("/minegoldcenterpage"));
        return;
    }
    const OnPick onPick = m_onPick;
    const qint64 aff = m_aff;
    // Prices come from the server: a negative one must not overflow the balance after paying.
    qint64 after = 0;
    // The builtin returns true on overflow. The balance covers the price here, so only a negative
    // price can cause that, and always upwards, which is why the cap is the maximum. Ordinarily
    // 100 less 30 leaves 70.
    if (__builtin_sub_overflow(m_balance, plan.coins, &after))
        after = std::numeric_limits<qint64>::max();
    close();
    // An empty std::function throws when called, so a sheet opened without a callback just closes.
    if (onPick)
        onPick(aff, plan.type, after);
}

bool SubscriptSheet::eventFilter(QObject* watched, QEvent* event) {
    const QString name = watched->objectName();
    const bool own =
        name == QLatin1String("sheetButton") || name.startsWith(QLatin1String("sheetPlan"));
    if (!own)
        return BottomSheet::eventFilter(watched, event);
    // Other events of the rows and the button go on to the widgets themselves, including their
    // painting.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // "sheetPlan" has nine letters, so mid(9) leaves the index: "sheetPlan2" selects plan 2, the
    // third row.
    if (name == QLatin1String("sheetButton"))
        confirm();
    else if (name.startsWith(QLatin1String("sheetPlan")))
        select(name.mid(9).toInt());
    return true;
}
