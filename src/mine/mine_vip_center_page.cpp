/*
 * Builds the VIP centre in two layers: a background with the header picture and the user's row,
 * and a content column whose spacer leaves room for that header. Each layer is built once and then
 * refilled, by refreshHeader() from the store's user and by refreshContent() from the products and
 * the selected one's rights. selectionChanged() copies those rights into m_rights, so it has to
 * run before refreshContent() for the list to match the selection. buildContent() must also come
 * first, since refreshContent() uses the spacer and layouts it creates.
 */
#include "mine/mine_vip_center_page.h"

#include "cards/card_fields.h"
#include "cards/utils_views.h"
#include "images/netimage_tool.h"
#include "mine/mine_centre_parts.h"
#include "overlays/local_png.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/sideways_scroll_area.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

/// The header picture with the user's row along its bottom.
class VipHeader : public QWidget {
public:
    VipHeader() { setAttribute(Qt::WA_TransparentForMouseEvents, false); }

protected:
    // Draws nothing when the picture reports no size, as there is then no proportion to fit. Cover
    // fills both sides, so the picture can overshoot one of them, and the clip holds it to the
    // header.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QString name = QStringLiteral("ov_vip_top_bg");
        const QSize own = LocalPNG::sourceSize(name);
        if (own.isEmpty())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipRect(rect());
        LocalPNG::draw(p, LocalPNG::fitRect(own, rect(), BoxFit::Cover), name);
    }
};

} // namespace

MineVIPCenterPage::MineVIPCenterPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineVIPCenterPage::cState() {
    return new MineVIPCenterPageState;
}

MineVIPCenterPageState::MineVIPCenterPageState() : MineCentreState(1, "product_vip_text") {}

// A level of zero or less gives one fixed text and ignores the other arguments. Otherwise the text
// table supplies a template in which "000" becomes `vipStr` and "##" the expiry day; an unreadable
// date leaves the "##" place empty but keeps the rest of the line.
QString MineVIPCenterPageState::vipLine(qint64 vipLevel, const QString& vipStr,
                                        const QString& expiredAt) {
    if (vipLevel <= 0)
        return Utils::txt("jindgg");
    const auto when = Utils::readDateTime(expiredAt);
    const QString date = when ? when->toString(QStringLiteral("yyyy/MM/dd")) : QString();
    QString line = Utils::txt("gfbpf");
    line.replace(QStringLiteral("000"), vipStr);
    line.replace(QStringLiteral("##"), date);
    return line;
}

double MineVIPCenterPageState::headerHeight() {
    return (StyleTheme::contentWidth() + w(26)) * 106.7 / 375;
}

void MineVIPCenterPageState::setUpTitle() {
    // The trailing 1 in the route is the record type, so the link opens the VIP orders and not the
    // coin orders.
    auto* record = new TapBox(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/minevrecordpage/1")); });
    record->setObjectName(QStringLiteral("recordLink"));
    record->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(record);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Utils::scaledLabel(Utils::txt("czjl"), StyleTheme::font_gray_153_14));
    setAppTitle(
        {.title = Utils::txt("hyzx"), .lineColor = StyleTheme::clearColor, .rightW = record});
}

// Later calls return the same widget, with only the user's data renewed.
QWidget* MineVIPCenterPageState::backGroundView() {
    if (builtBackground()) {
        refreshHeader();
        return m_back;
    }
    m_back = new QWidget;
    auto* column = new QVBoxLayout(m_back);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new VipHeader;
    header->setObjectName(QStringLiteral("vipHeader"));
    auto* inside = new QVBoxLayout(header);
    inside->setContentsMargins(0, 0, 0, wi(20));
    inside->addStretch();
    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(0);
    // Has to stay the row's first item: refreshHeader() puts the avatar at index 1, right after
    // it.
    m_headerRow->addSpacing(wi(35));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(wi(5));
    m_name = Utils::plainLabel({}, StyleTheme::font_brown_70_16_bold);
    m_name->setObjectName(QStringLiteral("vipName"));
    m_vipLine = Utils::plainLabel({}, StyleTheme::font_brown_70_12);
    m_vipLine->setObjectName(QStringLiteral("vipLine"));
    texts->addStretch();
    texts->addWidget(m_name);
    texts->addWidget(m_vipLine);
    texts->addStretch();
    m_headerRow->addSpacing(wi(10));
    m_headerRow->addLayout(texts, 1);
    m_headerRow->addSpacing(wi(25));
    inside->addLayout(m_headerRow);
    column->addWidget(header);
    column->addStretch();
    refreshHeader();
    return m_back;
}

// Needs the widgets of backGroundView(), and finds the header by its object name, so the name set
// there and the one looked up here must stay the same.
void MineVIPCenterPageState::refreshHeader() {
    const auto& user = BaseStore::instance().user();
    // With no user in the store a default UserModel stands in, so the avatar and both labels still
    // get values.
    const UserModel shown = user.value_or(UserModel());
    QWidget* header = m_back->findChild<QWidget*>(QStringLiteral("vipHeader"));
    header->setFixedSize(int(StyleTheme::contentWidth() + w(26)), int(headerHeight()));
    // The avatar is made anew from the user's data instead of being updated. deleteLater() waits
    // for the event loop, so hide() takes the old one out of sight at once.
    if (m_avatar) {
        m_headerRow->removeWidget(m_avatar);
        m_avatar->hide();
        m_avatar->deleteLater();
    }
    m_avatar = Utils::userThumbWidget(this, shown.toJson(), 56);
    m_avatar->setObjectName(QStringLiteral("vipAvatar"));
    m_headerRow->insertWidget(1, m_avatar);
    m_name->setText(shown.nickname);
    m_vipLine->setText(vipLine(shown.vip_level, shown.vip_str, shown.expired_at));
}

// Creates the fixed frame only; the product strip and the rights column stay empty until
// refreshContent() fills them.
void MineVIPCenterPageState::buildContent(QVBoxLayout* column) {
    m_spacer = new QWidget;
    m_spacer->setAutoFillBackground(false);
    column->addWidget(m_spacer);
    column->addSpacing(wi(20));
    auto* card = new RoundedBox(Qt::white, RoundedBox::Corners::top(w(5)));
    card->setObjectName(QStringLiteral("vipCard"));
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    inside->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->addWidget(Utils::plainLabel(Utils::txt("ktxstq"), StyleTheme::font_black_31_14));
    head->addStretch();
    head->addWidget(Utils::plainLabel(Utils::txt("zmzxs"), StyleTheme::font_black_31_14));
    inside->addLayout(head);
    inside->addSpacing(wi(20));
    auto* cards = new SidewaysScrollArea;
    cards->setObjectName(QStringLiteral("productRow"));
    cards->setFixedHeight(wi(128));
    cards->setWidgetResizable(true);
    cards->setStyleSheet(QStringLiteral(
        "QScrollArea,QScrollArea>QWidget,QScrollArea>QWidget>QWidget{background:transparent;}"));
    // The scroll area, its viewport and the strip all stay unpainted so that the white card shows
    // behind the products.
    cards->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    m_cardRow = new QHBoxLayout(strip);
    m_cardRow->setContentsMargins(0, 0, 0, 0);
    m_cardRow->setSpacing(0);
    cards->setRow(strip);
    inside->addWidget(cards);
    inside->addSpacing(wi(20));
    // Across the card: only its height is fixed.
    auto* equity = new LocalPNG(QStringLiteral("ov_vip_equity_bg"), 0, w(28), BoxFit::Contain);
    // The picture was created with a width of 0; opening its limits lets the Expanding policy
    // stretch it over the card.
    equity->setMinimumWidth(0);
    equity->setMaximumWidth(QWIDGETSIZE_MAX);
    equity->setFixedHeight(wi(28));
    equity->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inside->addWidget(equity);
    inside->addSpacing(wi(20));
    m_rightsColumn = new QVBoxLayout;
    m_rightsColumn->setSpacing(0);
    inside->addLayout(m_rightsColumn);
    column->addWidget(card);
}

// Keeps m_rights an array in every case: no selected product, or a "right" field of another type,
// gives an empty list and therefore no rows.
void MineVIPCenterPageState::selectionChanged() {
    const Json* product = selectedProduct();
    const Json& list = product ? CardFields::at(*product, "right") : Json();
    m_rights = list.is_array() ? list : Json::array();
}

// The strip also holds spacings and a stretch, whose widget() is null, so the cast drops them.
// Three products make seven layout items but three cards. Before buildContent() the list is empty.
QList<MineProductCard*> MineVIPCenterPageState::cards() const {
    QList<MineProductCard*> out;
    if (!m_cardRow)
        return out;
    for (int i = 0; i < m_cardRow->count(); ++i)
        if (auto* card = qobject_cast<MineProductCard*>(m_cardRow->itemAt(i)->widget()))
            out << card;
    return out;
}

// Counting layout items is enough because refreshContent() adds nothing but row widgets to this
// column.
int MineVIPCenterPageState::rightRows() const {
    return m_rightsColumn ? m_rightsColumn->count() : 0;
}

void MineVIPCenterPageState::refreshContent() {
    const double strip = MineCentre::loginStripShown() ? w(30) : 0;
    // Takes the top height, 44 units and, when shown, the 30-unit login strip off the header's
    // height. At a scale of 1, a header of 106.7 and a top height of 20 leave 42, or 12 with the
    // strip; a negative remainder becomes 0.
    m_spacer->setFixedHeight(
        std::max(0, int(headerHeight() - StyleTheme::topHeight() - w(44) - strip)));

    Utils::clearLayout(m_cardRow);
    const Json& list = products();
    for (int i = 0; i < int(list.size()); ++i) {
        // The card learns whether it is selected when it is built, so a new selection shows only
        // after this rebuild. The tap captures the index by value, which matches products() as it
        // was at that moment.
        m_cardRow->addWidget(new MineProductCard(list[size_t(i)], selectedIndex() == i,
                                                 [this, i] { selectProduct(i); }));
        m_cardRow->addSpacing(wi(15));
    }
    // Takes up the spare width, so that a few cards stay together at the left.
    m_cardRow->addStretch();

    Utils::clearLayout(m_rightsColumn);
    // The stretches above and below the two texts centre them against the 36-unit picture.
    for (const Json& right : m_rights) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("rightRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, wi(10));
        line->setSpacing(0);
        line->addWidget(
            new NetImageTool(Utils::getPICURL(right), w(36), w(36), BoxFit::Cover, w(3)));
        line->addSpacing(wi(13));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(wi(2));
        texts->addStretch();
        texts->addWidget(
            Utils::plainLabel(CardFields::string(right, "name"), StyleTheme::font_black_31_14));
        texts->addWidget(
            Utils::plainLabel(CardFields::string(right, "desc"), StyleTheme::font_gray_153_12));
        texts->addStretch();
        line->addLayout(texts, 1);
        m_rightsColumn->addWidget(row);
    }
}
