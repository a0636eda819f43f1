/*
 * Draws and drives the pieces of the two centres and holds the small rules they share. The login
 * strip asks loginStripShown() whether to appear and feeds its hint to the marquee, which moves by
 * a timer while it is visible. Prices are cut to their integer part by priceInteger(), for the
 * cards here and for the text handed to the purchase bar. The custom backgrounds take their
 * colours from the theme, and taps leave through callbacks or the route hook.
 */
#include "mine/mine_centre_parts.h"

#include "cards/card_fields.h"
#include "overlays/local_png.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kAccent = StyleTheme::yellow206Color;

// Takes just the colour stops from the theme and lays them from the left to the right edge of r,
// so the gradient fits a shape of any width.
QLinearGradient yellowOver(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setStops(StyleTheme::gradYellow.get().stops());
    return g;
}

/// The "give_tip" badge: the yellow gradient, rounded at top-left and bottom-right only.
class TipBadge : public QLabel {
public:
    explicit TipBadge(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        Utils::styleOf(10, StyleTheme::brown70Color, 500).applyTo(this);
        setContentsMargins(wi(8), 0, wi(8), 0);
        setFixedHeight(wi(20));
        // Comes last because the size follows from the font, margins and height set above. The
        // badge sits in no layout that would size it: a text 40 wide with margins of 8 gives 56.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const double rad = w(10);
        // The outline runs clockwise from the left edge. Each rounded corner is a curve with the
        // corner itself as control point; the other two are plain line ends.
        QPainterPath path;
        path.moveTo(r.left(), r.top() + rad);
        path.quadTo(r.topLeft(), QPointF(r.left() + rad, r.top()));
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - rad);
        path.quadTo(r.bottomRight(), QPointF(r.right() - rad, r.bottom()));
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
        p.fillPath(path, yellowOver(r));
        // Ends this painter before QLabel opens its own on the same widget, as two may not be
        // active at once. The label then draws its text over the gradient.
        p.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

namespace MineCentre {

// Cuts and does not round: "128.90" gives "128". A price that starts with the dot gives an empty
// text.
QString priceInteger(const QString& price) {
    const int dot = price.indexOf(QLatin1Char('.'));
    return dot < 0 ? price : price.left(dot);
}

bool loginStripShown() {
    const auto& config = BaseStore::instance().config();
    if (!config || !config->config || config->config->login_tips.isEmpty())
        return false;
    const auto& user = BaseStore::instance().user();
    // A missing user and one with an empty name both count as a guest.
    return !user || user->username.isEmpty();
}

Load loadOutcome(bool hasReply, qint64 status, bool hasData) {
    // Missing data is tested before the status, so a refusal without data counts as a network
    // error. Refused therefore implies a reply, which lets the caller read its message.
    if (!hasReply || !hasData)
        return Load::NetError;
    return status == 1 ? Load::Loaded : Load::Refused;
}

} // namespace MineCentre

MineMarquee::MineMarquee(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setFixedHeight(wi(30));
    // Lets clicks pass through to the strip beneath, which handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(30);
    connect(m_timer, &QTimer::timeout, this, &MineMarquee::step);
}

void MineMarquee::setText(const QString& text) {
    // The strip hands over its text at each refresh; without this test the running text would jump
    // back to its start.
    if (text == m_text)
        return;
    m_text = text;
    m_offset = 0;
    update();
}

void MineMarquee::step() {
    const QFontMetricsF metrics(Utils::styleOf(12, StyleTheme::whiteColor, 600).font());
    // The width of one copy with its blank. paintEvent() has to use the same font and gap, or the
    // text would jump at the wrap.
    const double period = metrics.horizontalAdvance(m_text) + w(20);
    m_offset += w(1);
    // Wrapping by exactly one period cannot be seen, because the next copy stands where the first
    // one was. With a period of 140, an offset of 140.5 becomes 0.5. One subtraction is enough, as
    // a step is shorter than the blank alone.
    if (period > 0 && m_offset >= period)
        m_offset -= period;
    update();
}

void MineMarquee::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    const TextStyle style = Utils::styleOf(12, StyleTheme::whiteColor, 600);
    p.setFont(style.font());
    p.setPen(style.color);
    const QFontMetricsF metrics(p.font());
    const double period = metrics.horizontalAdvance(m_text) + w(20);
    // Starts left of the edge by the offset and repeats until the width is covered: offset 30,
    // period 140 and width 300 draw copies at -30, 110 and 250.
    for (double x = -m_offset; x < width(); x += period)
        p.drawText(QRectF(x, 0, period, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// The timer runs between show and hide, so a hidden marquee costs no repaints. The offset is kept
// and the text goes on from where it stopped.
void MineMarquee::showEvent(QShowEvent*) {
    m_timer->start();
}

void MineMarquee::hideEvent(QHideEvent*) {
    m_timer->stop();
}

MineLoginStrip::MineLoginStrip(QWidget* parent) : TapBox(parent), m_marquee(new MineMarquee(this)) {
    setObjectName(QStringLiteral("loginStrip"));
    setFixedHeight(wi(30));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(wi(13), 0, int(w(6.5)), 0);
    row->setSpacing(0);
    row->addWidget(m_marquee, 1);
    row->addWidget(new LocalPNG(QStringLiteral("ov_arrow_white"), w(15), w(15)));
    setOnTap([this] { Utils::hooks().jumpRoute(this, QStringLiteral("/mineloginpage")); });
    refresh();
}

void MineLoginStrip::refresh() {
    const bool shown = MineCentre::loginStripShown();
    // loginStripShown() has already tested both levels of the configuration, so they can be
    // dereferenced here. A hidden strip keeps its former text.
    if (shown)
        m_marquee->setText(BaseStore::instance().config()->config->login_tips);
    setVisible(shown);
}

void MineLoginStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setStops(StyleTheme::gradRed.get().stops());
    p.fillRect(rect(), g);
}

MineProductCard::MineProductCard(const Json& product, bool selected, std::function<void()> onTap,
                                 QWidget* parent)
    : TapBox(std::move(onTap), parent), m_selected(selected) {
    setObjectName(QStringLiteral("productCard"));
    setFixedSize(wi(114), wi(128));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    // The first 8 units are the space above the box, where the badge sticks out; the other 10 are
    // the box's own padding.
    column->setContentsMargins(0, wi(8) + wi(10), 0, wi(10));
    column->setSpacing(0);
    auto* name = Utils::plainLabel(CardFields::asText(CardFields::at(product, "pname")),
                                   StyleTheme::font_black_31_16);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    column->addStretch();
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(0);
    priceRow->addStretch();
    auto* yen = Utils::plainLabel(QStringLiteral("¥"), Utils::styleOf(18, kAccent, 700));
    priceRow->addWidget(yen, 0, Qt::AlignBottom);
    m_price = Utils::plainLabel(
        MineCentre::priceInteger(CardFields::asText(CardFields::at(product, "promo_price_yuan"))),
        Utils::styleOf(30, kAccent, 700));
    m_price->setObjectName(QStringLiteral("productPrice"));
    priceRow->addWidget(m_price, 0, Qt::AlignBottom);
    priceRow->addStretch();
    column->addLayout(priceRow);
    column->addStretch();
    auto* regular = Utils::plainLabel(
        Utils::txt("yuanj") +
            MineCentre::priceInteger(CardFields::asText(CardFields::at(product, "price_yuan"))) +
            Utils::txt("rmbd"),
        Utils::styleOf(12, StyleTheme::gray153Color, 400, TextDecoration::LineThrough));
    QFont struck = regular->font();
    struck.setStrikeOut(true);
    regular->setFont(struck);
    regular->setAlignment(Qt::AlignCenter);
    column->addWidget(regular);
    const QString tip = CardFields::asText(CardFields::at(product, "give_tip"));
    if (!tip.isEmpty()) {
        m_badge = new TipBadge(tip, this);
        m_badge->setObjectName(QStringLiteral("productBadge"));
        m_badge->setMaximumWidth(wi(114));
        // Placed by hand, outside the layout. At 20 units high from y = 0, it covers the 8 units
        // of space and the top 12 of the box. raise() keeps it above the labels, and the maximum
        // width holds a long tip within the card.
        m_badge->move(0, 0);
        m_badge->raise();
    }
}

QString MineProductCard::priceText() const {
    return m_price->text();
}

void MineProductCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = w(2);
    // A stroke is centred on its path, so the box shrinks by half the border to keep the outline
    // inside the widget. At a scale of 1, the 114 x 120 box at y = 8 becomes 112 x 118 at (1, 9).
    const QRectF box = QRectF(0, wi(8), width(), height() - wi(8))
                           .adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(
        QPen(QColor::fromRgba(m_selected ? StyleTheme::yellow206Color : StyleTheme::gray235Color),
             border));
    p.setBrush(
        QColor::fromRgba(m_selected ? StyleTheme::yellow250Color : StyleTheme::gray245Color));
    p.drawRoundedRect(box, w(7), w(7));
}

MinePurchaseBar::MinePurchaseBar(std::function<void()> onPay, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("purchaseBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(wi(13), wi(10), wi(13), wi(20));
    column->setSpacing(0);
    m_pay = new TapBox(std::move(onPay));
    m_pay->setObjectName(QStringLiteral("payButton"));
    m_pay->setFixedHeight(wi(40));
    m_pay->setCursor(Qt::PointingHandCursor);
    auto* payRow = new QHBoxLayout(m_pay);
    payRow->setContentsMargins(wi(13), 0, wi(13), 0);
    m_payText = Utils::plainLabel(Utils::txt("ljzf"), StyleTheme::font_brown_102_14_bold);
    m_payText->setAlignment(Qt::AlignCenter);
    payRow->addWidget(m_payText);
    column->addWidget(m_pay);
    column->addSpacing(wi(10));
    m_service =
        new TapBox([this] { Utils::hooks().jumpRoute(this, QStringLiteral("/mineservicepage")); });
    m_service->setObjectName(QStringLiteral("serviceLine"));
    m_service->setCursor(Qt::PointingHandCursor);
    auto* serviceRow = new QHBoxLayout(m_service);
    serviceRow->setContentsMargins(0, 0, 0, 0);
    serviceRow->setSpacing(0);
    serviceRow->addStretch();
    serviceRow->addWidget(Utils::plainLabel(Utils::txt("zflx"), StyleTheme::font_gray_102_13));
    serviceRow->addWidget(
        Utils::plainLabel(Utils::txt("zuxkf"), Utils::styleOf(13, StyleTheme::blue25Color)));
    serviceRow->addStretch();
    column->addWidget(m_service);
}

// No price and an empty price differ: none leaves out the "¥" as well, while an empty text still
// shows it. "30" ends the button text with " ¥30".
void MinePurchaseBar::setPrice(const std::optional<QString>& price) {
    m_payText->setText(price ? Utils::txt("ljzf") + QStringLiteral(" ¥") + *price
                             : Utils::txt("ljzf"));
}

QString MinePurchaseBar::buttonText() const {
    return m_payText->text();
}

void MinePurchaseBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient bar(rect().topLeft(), rect().topRight());
    QColor faint = QColor::fromRgba(StyleTheme::gray235Color);
    // One colour serves both ends, as setColorAt() copies it: nearly clear at the left, nearly
    // solid at the right.
    faint.setAlphaF(0.1);
    bar.setColorAt(0, faint);
    faint.setAlphaF(0.9);
    bar.setColorAt(1, faint);
    p.fillRect(rect(), bar);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar paints the yellow shape behind the pay button. The button is its direct child, so
    // geometry() is already in the bar's coordinates. A radius of 20 on a height of 40 gives
    // half-round ends.
    const QRectF button = m_pay->geometry();
    p.setPen(Qt::NoPen);
    p.setBrush(yellowOver(button));
    p.drawRoundedRect(button, w(20), w(20));
}
