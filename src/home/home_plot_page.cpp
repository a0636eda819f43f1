/*
 * Shows one event: its description, a timeline of its articles and a side column. `getData` copies
 * the reply into `m_event` and `m_list` and raises `m_version`; `render` compares that number with
 * the one it last built and makes a new view only when they differ. `pageBody` supplies just the
 * empty holder that `render` fills. A failed request leads to the error view, whose retry runs
 * `getData` again.
 */
#include "home/home_plot_page.h"

#include "api/contents_api.h"
#include "cards/utils_cards.h"
#include "home/detail/detail_rules.h"
#include "home/gradient_label.h"
#include "overlays/load_status.h"
#include "overlays/toasts.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_format.h"
#include "widgets/screen_kit.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;
using DetailRules::text;

namespace {

// Limits the description's height, not its text: at a line spacing of 18.375 pixels the label may
// grow to 1837.5, rounded up to 1838.
constexpr int kDescLines = 100;
constexpr QRgb kLine = StyleTheme::gray153Color;

// Gives a shared null for a missing key or a non-object, so lookups can be chained without checks.
// Otherwise the result points into `map` and is valid only as long as that value is.
const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

// The hollow circle of a timeline entry.
class Ring : public QWidget {
public:
    Ring() { setFixedSize(wi(12), wi(12)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(kLine), 1));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so half a pixel is taken off each side: in a box 12
        // wide the ellipse runs from 0.5 to 11.5 and its stroke just fits.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The box of an entry's card, whose left edge is the timeline's line.
class LinedBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, 1, height()), QColor::fromRgba(kLine));
    }
};

} // namespace

HomePlotPage::HomePlotPage(const QString& cid, QWidget* parent)
    : BaseWidget(parent), m_cid(cid.isEmpty() ? QStringLiteral("0") : cid) {}

BaseWidgetState* HomePlotPage::cState() {
    return new HomePlotState(m_cid);
}

HomePlotState::HomePlotState(const QString& cid) : m_cid(cid) {}

void HomePlotState::onCreate() {
    QPointer<HomePlotState> self(this);
    statusStack()->setRetry([self] {
        if (!self)
            return;
        // The placeholder stays until the reply decides what comes next.
        self->m_isNetError = false;
        self->getData();
    });
    getData();
}

void HomePlotState::getData() {
    reqPlotDetail(Json(m_cid.toStdString()), this, [this](std::optional<RawResponseModel> reply) {
        if (!reply || reply->data.is_null()) {
            m_isNetError = true;
            setState();
            return;
        }
        // A refusal by the server keeps the loading state and shows the server's message; the page
        // closes 100 ms after the message's callback. The callback may come when the page is gone,
        // hence the guarded pointer, and the timer is dropped if the page dies while it runs.
        if (reply->status != 1) {
            QPointer<HomePlotState> self(this);
            Utils::showText(reply->msg, {.call = [self] {
                                if (self)
                                    QTimer::singleShot(100, self, [self] { self->finish(); });
                            }});
            return;
        }
        const Json& event = at(reply->data, "big_event");
        // Copied, because the reply lives only as long as this callback. The list below is looked
        // up in the copy.
        m_event = event.is_object() ? event : Json::object();
        setAppTitle({.title = text(m_event, "title")});
        const Json& list = at(m_event, "list");
        m_list = list.is_array() ? list : Json::array();
        m_isLoading = false;
        m_isNetError = false;
        // Makes the next `render` replace the view even if the new data equals the old.
        ++m_version;
        setState();
    });
}

HomePlotState::Shown HomePlotState::shown() const {
    if (!builtBody() || status() == Status::Loading)
        return Shown::Loading;
    return status() == Status::Error ? Shown::Error : Shown::Loaded;
}

QString HomePlotState::dateText(const Json& entry) {
    const auto time = Utils::readDateTime(text(entry, "created"));
    return time ? Utils::format(*time) : QString();
}

QWidget* HomePlotState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    // The event's view is made by `render` from the reply: here only its holder.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // A new holder is empty, so the version is reset to have `render` fill it.
    m_shownVersion = -1;
    return body;
}

void HomePlotState::render() {
    // The error is tested first because a failed first load leaves `m_isLoading` set.
    if (m_isNetError) {
        setStatus(Status::Error);
    } else if (m_isLoading) {
        setStatus(Status::Loading);
    } else {
        // A render without a new reply keeps the existing view, and with it the scroll position.
        if (m_shownVersion != m_version || !m_loaded) {
            m_shownVersion = m_version;
            if (m_loaded) {
                m_loaded->hide();
                // Deletion has to wait: the old view still holds the side column, which
                // `buildLoaded` moves into the new one. Deleting at once would destroy the column
                // too.
                m_loaded->deleteLater();
            }
            m_loaded = buildLoaded();
            builtBody()->layout()->addWidget(m_loaded);
        }
        setStatus(Status::Content);
    }
}

QWidget* HomePlotState::buildLoaded() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("plotColumn"));
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(wi(13), 0, wi(13), wi(15));
    v->setSpacing(0);
    v->addSpacing(wi(10));
    v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("ovbk")),
                                   StyleTheme::font_black_31_16_bold.get()));
    v->addSpacing(wi(10));
    auto* desc = Utils::plainLabel(text(m_event, "desc"), StyleTheme::font_black_31_14.get());
    desc->setObjectName(QStringLiteral("plotDesc"));
    desc->setWordWrap(true);
    desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lines past the hundredth are cut off.
    desc->setMaximumHeight(int(std::ceil(QFontMetricsF(desc->font()).lineSpacing() * kDescLines)));
    v->addWidget(desc);
    v->addSpacing(wi(15));
    v->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("sjml")),
                                   StyleTheme::font_black_31_16_bold.get()));
    v->addSpacing(wi(10));
    if (m_list.empty()) {
        v->addWidget(LoadStatus::noData());
    } else {
        int i = 0;
        for (const Json& item : m_list)
            v->addWidget(entry(item, i++));
    }
    // Takes up the spare height, so that a short timeline stays at the top.
    v->addStretch(1);

    auto* scroll = new QScrollArea;
    // The column follows the viewport's width, which lets the description wrap; there is no
    // horizontal bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    scroll->setWidget(column);
    h->addWidget(scroll, 1);
    // Made once: it holds the contacts the server sent.
    if (!m_column)
        m_column = new RightModuleUI(Qt::white, false);
    // Adding the column to this layout also makes `row` its parent, which takes it out of the view
    // being replaced.
    h->addWidget(m_column);
    return row;
}

// One timeline entry: a line with ring and date, and below it the article card in a box that draws
// the vertical line. `index` serves only to give the first entry its badge.
QWidget* HomePlotState::entry(const Json& item, int index) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("plotEntry"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, wi(4));
    v->setSpacing(0);

    auto* marker = new QHBoxLayout;
    marker->setContentsMargins(0, 0, 0, 0);
    marker->setSpacing(0);
    marker->addWidget(new Ring);
    marker->addSpacing(wi(8));
    auto* date = Utils::plainLabel(dateText(item), StyleTheme::font_gray_153_13.get());
    date->setObjectName(QStringLiteral("plotDate"));
    marker->addWidget(date);
    if (index == 0) {
        marker->addSpacing(wi(5));
        auto* badge =
            new GradientLabel(Utils::txt(QStringLiteral("zx")), StyleTheme::font({.size = 8}),
                              RoundedBox::Corners::all(w(3)), w(13), w(5));
        badge->setObjectName(QStringLiteral("plotBadge"));
        badge->setFixedWidth(badge->sizeHint().width());
        marker->addWidget(badge);
    }
    marker->addStretch(1);
    v->addLayout(marker);

    auto* outer = new QHBoxLayout;
    // Puts the line under the middle of the ring. At a scale of 1, 5.5 rounds to 6, half the
    // ring's 12; the inner margin of 13.5 rounds to 14, so the card starts at 20, level with the
    // date after ring and gap (12 + 8).
    outer->setContentsMargins(int(std::lround(w(5.5))), 0, 0, 0);
    auto* lined = new LinedBox;
    auto* inner = new QVBoxLayout(lined);
    inner->setContentsMargins(int(std::lround(w(13.5))), wi(8), 0, wi(8));
    inner->addWidget(Utils::newsModuleUI(
        lined, item,
        NewsCardOptions{.titleStyle = &StyleTheme::font_black_31_14_medium.get(), .bottom = 0}));
    outer->addWidget(lined);
    v->addLayout(outer);
    return box;
}
