/*
 * Shows a series with its episodes and sells access to one of them or to the whole. The loaded
 * detail stays in m_data and m_curId names the chosen episode; rebuildSection() draws the cover,
 * the texts and the grid from both, and has to run after either changes, as the widgets do not
 * follow the data. A tap on the cover or on a cell that may be chosen leads to unlockEpisode(),
 * which opens the player or goes through offer() to buyMovie(). buySeries() uses the same offer()
 * but reloads the detail after the purchase.
 */
#include "home/home_series_page.h"

#include "api/contents_api.h"
#include "home/detail/detail_header.h"
#include "home/detail/detail_rules.h"
#include "home/detail/line_capped_label.h"
#include "home/episode_cell.h"
#include "home/episode_grid.h"
#include "home/gradient_label.h"
#include "home/series_pricing.h"
#include "images/netimage_tool.h"
#include "inputs/focus_node.h"
#include "overlays/busy_request.h"
#include "overlays/dialogs.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/player_route.h"
#include "util/utils_hooks.h"
#include "util/utils_html.h"
#include "widgets/screen_kit.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;
using DetailRules::integer;
using DetailRules::text;

namespace {

constexpr int kColumns = 10;

// A missing key or a map that is no object gives one shared null value, so lookups can be chained
// without checks. The result is a reference into the map and lasts only as long as that entry
// does.
const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

struct Span {
    QString text;
    QRgb color;
};

// One line of text spans, as the purchase dialogs show them.
QWidget* spans(const QList<Span>& parts) {
    QString html;
    QString plain;
    for (const Span& s : parts) {
        // The text is escaped so that "<" in it shows as a character and does not start a tag.
        // Both values go in through one arg() call, so a "%1" inside the text is not taken for a
        // placeholder.
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(QColor::fromRgba(s.color).name(), s.text.toHtmlEscaped());
        plain += s.text;
    }
    auto* l = new QLabel(html);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    StyleTheme::font({.size = 14, .color = QColor::fromRgba(StyleTheme::gray153Color)}).applyTo(l);
    l->setObjectName(QStringLiteral("priceLine"));
    // The label itself holds HTML; this keeps the words readable without the tags.
    l->setProperty("plainText", plain);
    return l;
}

} // namespace

// An empty id is stored as "0", so the state does not receive an empty one.
HomeSeriesPage::HomeSeriesPage(const QString& cid, QWidget* parent)
    : BaseWidget(parent), m_cid(cid.isEmpty() ? QStringLiteral("0") : cid) {}

BaseWidgetState* HomeSeriesPage::cState() {
    return new HomeSeriesState(m_cid);
}

HomeSeriesState::HomeSeriesState(const QString& cid)
    : ContentDetailState(DetailKind::series, cid) {}

const Json& HomeSeriesState::skits() const {
    return at(m_data, "skits");
}

// Falls back to the first episode when none is chosen or the chosen id is no longer in the list,
// as can happen after a reload; null means there are no episodes. The pointer leads into m_data,
// so it must not be kept across a reload.
const Json* HomeSeriesState::curEpisode() const {
    const Json& list = at(skits(), "list");
    if (!list.is_array() || list.empty())
        return nullptr;
    if (m_curId)
        for (const Json& e : list)
            if (integer(e, "id") == *m_curId)
                return &e;
    return &list.front();
}

// Finds the entry in m_data itself, so that a change to it lasts. It goes through find() at each
// level and adds nothing: a missing list or id gives null.
Json* HomeSeriesState::episodeMut(qint64 id) {
    auto s = m_data.find("skits");
    if (s == m_data.end() || !s->is_object())
        return nullptr;
    auto list = s->find("list");
    if (list == s->end() || !list->is_array())
        return nullptr;
    for (Json& e : *list)
        if (e.is_object() && integer(e, "id") == id)
            return &e;
    return nullptr;
}

// False means that the selection did not change, and the tap on the cell then stops there instead
// of going on to unlockEpisode(). That is the case for an index outside the list and for an entry
// whose "is_pre" is 1.
bool HomeSeriesState::selectEpisode(int index) {
    const Json& list = at(skits(), "list");
    if (!list.is_array() || index < 0 || index >= int(list.size()))
        return false;
    const Json& entry = list[size_t(index)];
    if (integer(entry, "is_pre") == 1)
        return false;
    m_curId = integer(entry, "id");
    rebuildSection();
    return true;
}

void HomeSeriesState::detailLoaded() {
    QPointer<HomeSeriesState> self(this);
    setAppTitle(DetailHeader::titleArgs(item(), [self] {
        if (self)
            self->share();
    }));
}

void HomeSeriesState::onDestroy() {
    if (m_focus)
        m_focus->unfocus();
    ContentDetailState::onDestroy();
}

void HomeSeriesState::fillBody(QVBoxLayout* into) {
    const Json& cur = item();
    auto* second = new LineCappedLabel(Utils::convertEmojiAndHtml(text(skits(), "title")),
                                       StyleTheme::font_black_31_20_semi.now(), 3);
    second->setObjectName(QStringLiteral("seriesTitle"));
    into->addWidget(second);
    into->addSpacing(wi(10));
    into->addWidget(DetailHeader::authorLine(cur));
    QPointer<HomeSeriesState> self(this);
    DetailHeader::addChips(into, cur, [self](const Json& tag) {
        if (self)
            self->openLabel(tag);
    });
    into->addSpacing(wi(15));
    // The part that depends on the chosen episode has a widget of its own, so a new selection
    // redraws it and leaves the title, the author and the chips alone.
    m_section = new QWidget;
    m_section->setObjectName(QStringLiteral("episodes"));
    into->addWidget(m_section);
    rebuildSection();
}

void HomeSeriesState::rebuildSection() {
    if (!m_section)
        return;
    ++m_sectionBuilds;
    // The old content has to go before the new layout is made, because a widget accepts only one.
    // The members that pointed into that content are reset with it.
    Utils::clearBox(m_section);
    m_cells.clear();
    m_cover = nullptr;
    m_seriesButton = nullptr;
    auto* v = new QVBoxLayout(m_section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QPointer<HomeSeriesState> self(this);
    const Json& series = skits();
    const Json* current = curEpisode();
    // Stores what curEpisode() settled on, so after a fallback to the first episode the grid marks
    // the same one the cover shows; without episodes the choice is cleared.
    m_curId = current ? std::optional<qint64>(integer(*current, "id")) : std::nullopt;

    if (current) {
        const double width = StyleTheme::contentWidth();
        // The cover is 16 to 9: a content width of 400 gives a height of 225.
        const double height = width * 9 / 16;
        auto* cover = new TapBox([self] {
            if (self)
                self->unlockEpisode();
        });
        cover->setObjectName(QStringLiteral("episodeCover"));
        cover->setFixedSize(int(width), int(height));
        (new NetImageTool(text(*current, "thumb"), width, height, BoxFit::Cover, w(4), cover))
            ->setGeometry(0, 0, int(width), int(height));
        (new LocalPNG(QStringLiteral("ov_play_n"), w(40), w(40), BoxFit::Contain, cover))
            ->setGeometry(int(width / 2) - wi(20), int(height / 2) - wi(20), wi(40), wi(40));
        v->addWidget(cover);
        v->addSpacing(wi(10));
        m_cover = cover;
    }
    auto* desc = Utils::plainLabel(text(series, "desc"), StyleTheme::font_black_31_14.now());
    desc->setObjectName(QStringLiteral("seriesDesc"));
    desc->setWordWrap(true);
    v->addWidget(desc);
    v->addSpacing(wi(20));
    auto* update =
        Utils::plainLabel(text(series, "update_text"), StyleTheme::font_black_31_14_bold.now());
    update->setObjectName(QStringLiteral("seriesUpdate"));
    update->setWordWrap(true);
    v->addWidget(update);
    v->addSpacing(wi(20));
    v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("apcyq")),
                                   StyleTheme::font_black_31_16_bold.now()));

    // Offered only for an open series that is not paid for. The test runs on each rebuild, so the
    // reload after a purchase decides again whether the button stays.
    if (integer(series, "is_open") == 1 && integer(series, "is_pay") == 0) {
        v->addSpacing(wi(15));
        auto* button = new TapBox([self] {
            if (self)
                self->buySeries();
        });
        button->setObjectName(QStringLiteral("seriesButton"));
        button->setFixedHeight(wi(36));
        auto* bl = new QVBoxLayout(button);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(new GradientLabel(text(series, "fee_text"), StyleTheme::font({.size = 12}),
                                        RoundedBox::Corners::all(w(4)), wi(36), 0));
        v->addWidget(button);
        m_seriesButton = button;
    }

    const Json& list = at(series, "list");
    if (list.is_array() && !list.empty()) {
        v->addSpacing(wi(15));
        // Ten to a row, each 46 wide to 37 high, 15 apart: a ratio, so that the row spans the
        // column.
        auto* grid = new EpisodeGrid(kColumns, 37.0 / 46.0, wi(15));
        grid->setObjectName(QStringLiteral("episodeGrid"));
        int i = 0;
        for (const Json& entry : list) {
            const bool isCurrent = m_curId && integer(entry, "id") == *m_curId;
            // The cell passes its position, not its id, and selectEpisode() looks that up in the
            // current list. The grid therefore has to be rebuilt whenever the list changes. A tap
            // on the cell already chosen is accepted too and goes on to play or buy.
            auto* cell = new EpisodeCell(i, entry, isCurrent, [self, i] {
                if (self && self->selectEpisode(i))
                    self->unlockEpisode();
            });
            grid->addCell(cell);
            m_cells << cell;
            ++i;
        }
        v->addWidget(grid);
    }
}

void HomeSeriesState::unlockEpisode() {
    // When m_inputToggle(false) returns true it has used up the tap, and nothing is played or
    // offered.
    if (m_inputToggle && m_inputToggle(false))
        return;
    const Json* current = curEpisode();
    if (!current)
        return;
    // The player needs both the paid mark and an address. Without them the way leads to the offer,
    // and that needs a user; with no user the tap does nothing.
    if (integer(*current, "is_pay") == 1 && !text(*current, "play_url").isEmpty()) {
        openPlayer(*current);
        return;
    }
    if (!BaseStore::instance().user())
        return;
    QPointer<HomeSeriesState> self(this);
    offer(*current, [self](qint64 remaining) {
        if (self)
            self->buyMovie(remaining);
    });
}

void HomeSeriesState::buyMovie(qint64 remaining) {
    const Json* current = curEpisode();
    if (!current)
        return;
    // The id is copied because the entry may be gone or another episode chosen by the time the
    // reply comes.
    const qint64 id = integer(*current, "id");
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    QPointer<HomeSeriesState> self(this);
    // The callback finishes the busy view and reports a failure before it looks at the page, so
    // neither depends on the page still being there.
    reqSerieSingleUnlock(
        id, remaining, busy, [busy, self, id](std::optional<RawResponseModel> reply) {
            busy->finish();
            if (!reply || reply->status != 1) {
                Utils::showText(reply ? reply->msg : QString());
                return;
            }
            if (!self)
                return;
            // Writes the purchase into the loaded detail, so the section can show it without a
            // reload. The reply names the address "playUrl" where the list has "play_url". If the
            // episode is no longer in the list, nothing is written.
            if (Json* e = self->episodeMut(id)) {
                (*e)["play_url"] = text(reply->data, "playUrl").toStdString();
                (*e)["is_pay"] = 1;
            }
            self->rebuildSection();
            // The selection is read again after the 100 ms instead of being carried over, so the
            // player gets the episode chosen at that moment, and only if it is paid and has an
            // address. The timer is bound to the state and does not fire once that is gone.
            QTimer::singleShot(100, self, [self] {
                const Json* c = self ? self->curEpisode() : nullptr;
                if (c && integer(*c, "is_pay") == 1 && !text(*c, "play_url").isEmpty())
                    self->openPlayer(*c);
            });
        });
}

void HomeSeriesState::buySeries() {
    if (m_inputToggle && m_inputToggle(false))
        return;
    if (!BaseStore::instance().user())
        return;
    const qint64 sid = integer(skits(), "id");
    QPointer<HomeSeriesState> self(this);
    offer(skits(), [self, sid](qint64 remaining) {
        auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
        reqSerieUnlock(sid, remaining, busy, [busy, self](std::optional<RawResponseModel> reply) {
            busy->finish();
            if (!reply || reply->status != 1) {
                Utils::showText(reply ? reply->msg : QString());
                return;
            }
            // A purchase of the whole series can affect all its episodes, so the detail is loaded
            // again rather than changed in one entry as buyMovie() does.
            if (self)
                self->getData(true);
        });
    });
}

// Serves both purchases, as the price is read from whichever object is passed, an episode or the
// series. It asks the user first and calls buy only on confirmation, with the balance that would
// be left; both callers send that number along with their request.
void HomeSeriesState::offer(const Json& entry, std::function<void(qint64)> buy) {
    const auto& user = BaseStore::instance().user();
    if (!user)
        return;
    const std::optional<qint64> base = SeriesPricing::coinsOf(entry);
    if (!base) {
        // A price that is not a whole number of coins is never offered.
        Utils::showText(QString());
        return;
    }
    const qint64 discount = user->skits_discount;
    // With 100 coins and a charge of 30 this is 70; with 20 coins it is -10 and the purchase is
    // not offered. Exactly 0 is still enough.
    const qint64 remaining = user->money - SeriesPricing::charged(*base, discount);
    // The "00" in the text table's sentence is the place for the user's coins.
    const QString balance = Utils::txt(QStringLiteral("jbbzqcz"))
                                .replace(QStringLiteral("00"), QString::number(user->money));
    const QString comma = QStringLiteral("，");
    QPointer<HomeSeriesState> self(this);
    // Too few coins: the dialog's confirm button leads to the coin page, and buy is dropped
    // without being called.
    if (remaining < 0) {
        const QList<Span> line = {
            {Utils::txt(QStringLiteral("kyjbzqwcz")) + comma, StyleTheme::gray153Color},
            {balance, StyleTheme::red246Color}};
        Utils::showDialog([line] { return spans(line); },
                          {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                           .confirm =
                               [self] {
                                   if (self)
                                       Utils::hooks().jumpRoute(
                                           self, QStringLiteral("/minegoldcenterpage"));
                               },
                           .confirmTxt = Utils::txt(QStringLiteral("jinbcz"))});
        return;
    }
    QList<Span> line;
    // With a discount of 0 this sentence is left out and the line starts with the price.
    if (discount != 0)
        line << Span{Utils::txt(QStringLiteral("ndqhyxs"))
                             .replace(QStringLiteral("00"), user->vip_str)
                             .replace(QStringLiteral("##"), SeriesPricing::discountText(discount)) +
                         comma,
                     StyleTheme::gray153Color};
    line << Span{
        Utils::txt(QStringLiteral("bcgmxh"))
                .replace(QStringLiteral("00"), SeriesPricing::shownPrice(*base, discount)) +
            comma,
        StyleTheme::gray153Color};
    line << Span{balance, StyleTheme::red246Color};
    // The line and the remaining balance are copied into the dialog, which can outlast this call.
    // The balance stays the one worked out when the dialog was made, and cancelling calls nothing.
    Utils::showDialog([line] { return spans(line); },
                      {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                       .confirm = [buy = std::move(buy), remaining] { buy(remaining); },
                       .confirmTxt = Utils::txt(QStringLiteral("ljzf"))});
}

// Empty when there are no episodes. The last part of the route is the page id with a fixed ending,
// so an id of 12 gives "12###1"; openPlayer() builds its route the same way, and the two have to
// stay alike.
QString HomeSeriesState::playerRoute() const {
    const Json* current = curEpisode();
    if (!current)
        return {};
    return PlayerRoute::make(text(*current, "thumb"), text(*current, "play_url"),
                             pageId() + QStringLiteral("###1"));
}

// Does not check the episode itself: both callers first make sure that it is paid and that its
// address is not empty.
void HomeSeriesState::openPlayer(const Json& episode) {
    Utils::hooks().jumpRoute(this,
                             PlayerRoute::make(text(episode, "thumb"), text(episode, "play_url"),
                                               pageId() + QStringLiteral("###1")));
}
