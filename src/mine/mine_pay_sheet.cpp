/*
 * Builds the payment sheet for one product and turns a tap on its submit bar into an order. The
 * constructor keeps the usable channels and lays out a row and a mark for each, so one index
 * addresses the channel, its row and its mark. Taps arrive through eventFilter(), which tells
 * widgets apart by object name and calls select() or submit(). submit() sends one of two requests;
 * a static function maps the reply to an Outcome, which the callback carries out. The flag for an
 * order under way belongs to the program, so a second sheet obeys it too.
 */
#include "mine/mine_pay_sheet.h"

#include "api/payment_api.h"
#include "api/user_api.h"
#include "cards/card_fields.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/screen_kit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kAccent = StyleTheme::yellow206Color;

// Set at the submit's tap, cleared by its reply: one order at a time.
bool s_orderOnItsWay = false;

/// The selection mark of a channel row: a filled check circle when on, an empty ring otherwise.
class ChannelMark : public QWidget {
public:
    ChannelMark() { setFixedSize(wi(16), wi(16)); }
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so half of its 1.2 width falls outside the ellipse;
        // the inset of 1 keeps that edge inside the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (!on) {
            p.setPen(QPen(QColor::fromRgba(StyleTheme::gray153Color), 1.2));
            p.drawEllipse(r);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kAccent));
        p.drawEllipse(r);
        QPen tick(Qt::white, w(1.6));
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        // The points are shares of the circle, so the tick scales with it: in a 16 pixel widget
        // the circle runs from 1 to 15, which puts them near (4.8, 8), (7.2, 10.8) and (11.5,
        // 5.6).
        p.drawPolyline(
            QPolygonF({QPointF(r.left() + r.width() * 0.27, r.center().y()),
                       QPointF(r.left() + r.width() * 0.44, r.top() + r.height() * 0.7),
                       QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.33)}));
    }
};

/// The yellow submit bar.
class SubmitBar : public QLabel {
public:
    explicit SubmitBar(const QString& text) : QLabel(text) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setFixedHeight(wi(40));
        setCursor(Qt::PointingHandCursor);
        StyleTheme::font_brown_102_14_bold->applyTo(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the colour stops come from the theme; the direction is set here, left to right
        // across the bar's own width.
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setStops(StyleTheme::gradYellow.get().stops());
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        // The radius of 20 is half the fixed height of 40, which makes both ends half circles.
        // Change the two together.
        p.drawRoundedRect(rect(), w(20), w(20));
        // Two painters must not be active on one widget, so this one ends before QLabel opens its
        // own to draw the text over the gradient.
        p.end();
        QLabel::paintEvent(event);
    }
};

// Only a JSON null counts as no data; an empty object or array passes.
bool hasData(const RawResponseModel& reply) {
    return !reply.data.is_null();
}

} // namespace

QString MinePaySheet::iconOf(const QString& channel) {
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("alipay"), QStringLiteral("ov_xfb_n")},
        {QStringLiteral("wechat"), QStringLiteral("ov_mx_n")},
        {QStringLiteral("bankcard"), QStringLiteral("ov_yt_n")},
        {QStringLiteral("usdt"), QStringLiteral("ov_us_n")},
        {QStringLiteral("agent"), QStringLiteral("ov_agn_n")},
        {QStringLiteral("money"), QStringLiteral("ov_con_n")},
        {QStringLiteral("ecny"), QStringLiteral("ov_ecny_n")}};
    for (const auto& [code, icon] : table)
        if (code == channel)
            return icon;
    // An unknown channel still gets a row; it shows the agent's neutral icon.
    return QStringLiteral("ov_agn_n");
}

// Sets a toast on every path, so a balance payment does not end silently. With a status other than
// 1, null data gives the same general text as no reply at all, while other data lets the server's
// message through: status 0 with {} shows msg.
MinePaySheet::Outcome MinePaySheet::exchangeOutcome(const std::optional<RawResponseModel>& reply) {
    Outcome out;
    if (!reply) {
        out.toast = Utils::txt("dhhs");
    } else if (reply->status == 1) {
        // The server has charged the balance, whether or not it sends data back.
        out.reloadUser = true;
        out.toast = Utils::txt("dhhc");
    } else if (!hasData(*reply)) {
        out.toast = Utils::txt("dhhs");
    } else {
        out.toast = reply->msg;
    }
    return out;
}

// Fills either openUrl or toast, never both. An address needs status 1, data and a payUrl that is
// not blank.
MinePaySheet::Outcome MinePaySheet::payingOutcome(const std::optional<RawResponseModel>& reply) {
    Outcome out;
    if (!reply || reply->status != 1 || !hasData(*reply)) {
        // Without a reply the toast is an empty string, not nullopt: submit() tests only whether a
        // toast is present, so the empty one still reaches showText().
        out.toast = reply ? reply->msg : QString();
        return out;
    }
    // Trimming comes before the test, so a payUrl of nothing but spaces counts as missing and
    // takes the toast branch.
    const QString url = CardFields::asText(CardFields::at(reply->data, "payUrl")).trimmed();
    if (url.isEmpty())
        out.toast = Utils::txt("cddsb");
    else
        out.openUrl = url;
    return out;
}

MinePaySheet::MinePaySheet(QWidget* host, const Json& product, const QString& notice)
    : BottomSheet(host, {.maxHeightShare = 0.9, .radius = 30}),
      m_productId(CardFields::integer(product, "id")) {
    // A value that is not an array leaves the sheet without channels, and entries that are not
    // objects are dropped. Row numbers therefore count the kept entries: in [null, {A}, {B}] row 0
    // is A.
    const Json& pay = CardFields::at(product, "pay");
    if (pay.is_array())
        for (const Json& channel : pay)
            if (channel.is_object())
                m_channels.push_back(channel);
    panel()->setObjectName(QStringLiteral("payPanel"));
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel());
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the notice wraps to it and needs no horizontal
    // bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    // Scroll area, viewport and content are each made transparent, since one opaque layer would
    // hide the panel's background.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea,QScrollArea>QWidget,QScrollArea>QWidget>QWidget{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(wi(20), int(w(24.5)), wi(20), wi(10));
    column->setSpacing(0);

    auto* close = new LocalPNG(QStringLiteral("ov_close_black"), w(20), w(20));
    close->setObjectName(QStringLiteral("payClose"));
    column->addLayout(
        titleRow(Utils::plainLabel(Utils::txt("xzzf"), StyleTheme::font_black_31_18), close));
    column->addSpacing(int(w(19.5)));

    auto* amount = new QHBoxLayout;
    amount->setSpacing(0);
    amount->addWidget(
        Utils::plainLabel(Utils::txt("zfje") + QLatin1Char(' '), StyleTheme::font_gray_153_14));
    auto* price = Utils::plainLabel(
        CardFields::asText(CardFields::at(product, "promo_price_yuan")) + Utils::txt("rmbd"),
        Utils::styleOf(14, kAccent));
    price->setObjectName(QStringLiteral("payAmount"));
    amount->addWidget(price);
    amount->addStretch();
    column->addLayout(amount);

    for (int i = 0; i < int(m_channels.size()); ++i) {
        const Json& channel = m_channels[size_t(i)];
        column->addSpacing(wi(20));
        auto* row = new QWidget;
        // The row's index travels in its object name, where eventFilter() reads it back; the
        // prefix and the number must keep this form.
        row->setObjectName(QStringLiteral("payChannel%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        // A plain QWidget has no click signal, so the sheet watches the row's events instead.
        row->installEventFilter(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(new LocalPNG(iconOf(CardFields::asText(CardFields::at(channel, "channel"))),
                                     w(40), w(40), BoxFit::Cover));
        line->addSpacing(wi(10));
        line->addWidget(Utils::plainLabel(CardFields::asText(CardFields::at(channel, "name")),
                                          StyleTheme::font_black_31_15));
        line->addStretch();
        auto* mark = new ChannelMark;
        line->addWidget(mark);
        // Appended in channel order: redrawMarks() compares the position in this list with
        // m_selected.
        m_marks << mark;
        column->addWidget(row);
    }

    column->addSpacing(wi(20));
    auto* submitBar = new SubmitBar(Utils::txt("tjao"));
    submitBar->setObjectName(QStringLiteral("paySubmit"));
    submitBar->installEventFilter(this);
    column->addWidget(submitBar);
    column->addSpacing(wi(10));
    column->addWidget(Utils::plainLabel(Utils::txt("zfxts"), StyleTheme::font_black_31_15));
    column->addSpacing(wi(5));
    auto* tips = Utils::plainLabel(notice, StyleTheme::font_gray_153_12);
    tips->setObjectName(QStringLiteral("payNotice"));
    tips->setWordWrap(true);
    column->addWidget(tips);
    // Takes up any surplus height at the bottom, so the rows above keep their spacing.
    column->addStretch();
    scroll->setWidget(content);

    // m_selected starts at 0, so this fills the first row's mark before the sheet opens.
    redrawMarks();
    open();
}

// An index outside the rows gives an empty string. submit() relies on that, since m_selected stays
// 0 even when there are no channels.
QString MinePaySheet::channelAt(int index) const {
    if (index < 0 || index >= channelCount())
        return {};
    return CardFields::asText(CardFields::at(m_channels[size_t(index)], "channel"));
}

// An index outside the rows is ignored and the former choice stays. Selecting sends nothing; the
// channel is read when submit() runs.
void MinePaySheet::select(int index) {
    if (index < 0 || index >= channelCount())
        return;
    m_selected = index;
    redrawMarks();
}

void MinePaySheet::redrawMarks() {
    for (int i = 0; i < m_marks.size(); ++i) {
        // The cast holds because the constructor puts only ChannelMark widgets into m_marks;
        // another kind of widget there would make it undefined behaviour.
        static_cast<ChannelMark*>(m_marks[i])->on = i == m_selected;
        m_marks[i]->update();
    }
}

// Qt caps a scroll area's own size hint, so the height is asked of the content inside it. The
// content must therefore be set before the height is asked for, which is why the constructor calls
// setWidget() ahead of open().
int MinePaySheet::contentHeight(int) {
    return m_scroll->widget()->sizeHint().height();
}

void MinePaySheet::submit() {
    // A product without channels has nothing to submit.
    const QString channel = channelAt(m_selected);
    if (channel.isEmpty() && channelCount() == 0)
        return;
    if (s_orderOnItsWay)
        return;
    // Only the two reply callbacks clear this flag. A return added between here and the request
    // would block further orders until the program ends.
    s_orderOnItsWay = true;
    const BusyView busy = LoadStatus::showSLoading(Utils::txt("zzqqzf"));
    // The replies are handled whatever becomes of the sheet: the busy overlay must go, and a
    // charged balance must reach the store.
    QObject* always = QCoreApplication::instance();
    // The balance is the one channel with its own request; other codes go to the online request,
    // which receives the code itself.
    if (channel == QLatin1String("money")) {
        // The callbacks capture no `this`, because the sheet may be gone when the reply comes.
        // What they need is static or copied: the application object as context and the busy
        // handle.
        reqOrderExchange(m_productId, always,
                         [always, busy](std::optional<RawResponseModel> reply) {
                             // The flag is cleared and the overlay closed before the reply is
                             // judged, so a failed order can be tried again just like a finished
                             // one.
                             s_orderOnItsWay = false;
                             busy.close();
                             const Outcome out = exchangeOutcome(reply);
                             if (out.reloadUser)
                                 reqUserInfo(always, {});
                             if (out.toast)
                                 Utils::showText(*out.toast);
                         });
        return;
    }
    reqCreatePaying(channel, m_productId, always, [busy](std::optional<RawResponseModel> reply) {
        s_orderOnItsWay = false;
        busy.close();
        const Outcome out = payingOutcome(reply);
        // The address wins over the toast; when the payment page opens, no message is shown.
        if (!out.openUrl.isEmpty())
            Utils::openURL(out.openUrl);
        else if (out.toast)
            Utils::showText(*out.toast);
    });
}

bool MinePaySheet::orderOnItsWay() {
    return s_orderOnItsWay;
}

// Handles the submit bar and the channel rows; events of other watched objects go on to
// BottomSheet.
bool MinePaySheet::eventFilter(QObject* watched, QEvent* event) {
    const QString name = watched->objectName();
    if (name != QLatin1String("paySubmit") && !name.startsWith(QLatin1String("payChannel")))
        return BottomSheet::eventFilter(watched, event);
    // Returning false lets the widget process its other events, painting among them, as usual.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // "payChannel" has 10 characters, so mid(10) leaves the index: "payChannel2" gives 2.
    if (name == QLatin1String("paySubmit"))
        submit();
    else if (name.startsWith(QLatin1String("payChannel")))
        select(name.mid(10).toInt());
    return true;
}
