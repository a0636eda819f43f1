/*
 * Keeps a row of tab titles and a stack of swiped pages on one selected index. A title tap, a
 * swipe and a call by the owner all end in `selectTab`, which stores the index, emits
 * `currentChanged` and has the titles drawn again. While a tap's slide runs, `m_tapping` makes
 * `pageScrolled` ignore the pages, until `m_tapTimer` ends the slide. Titles are not restyled in
 * place: `buildTitles` makes a whole new row for a new selection, new titles or a new scale, and
 * hands it to the scroll area, whose event filter turns wheel and drag into scrolling.
 */
#include "shell/gen_custom_nav.h"

#include "overlays/local_png.h"
#include "routing/go_split_routers.h"
#include "shell/swipe_pages.h"
#include "store/base_store.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

constexpr QRgb kCoverSelected = 0xFFFBE7E6;
constexpr QRgb kCoverOther = 0xFFF6F6F6;

// The short bar under the selected title of the line look.
class GradientBar : public QWidget {
public:
    // An unfilled bar keeps the full size and paints nothing, so every title of the line look is
    // equally high and no label jumps when the selection moves.
    explicit GradientBar(bool filled) : m_filled(filled) {
        setFixedSize(px(w(20)), px(w(3)));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_filled)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(StyleTheme::gradRed.get()));
        // The radius is half the height of 3 units, which makes both ends round.
        painter.drawRoundedRect(QRectF(rect()), w(1.5), w(1.5));
    }

private:
    bool m_filled;
};

// The row of titles: it scrolls sideways with the wheel (either direction of the wheel) and with
// a drag, which then takes no tap.
class TitleScroll : public QScrollArea {
public:
    // The viewport is filtered too, so that the wheel and a drag also work on the empty space
    // beside the titles.
    TitleScroll() { viewport()->installEventFilter(this); }

    // Called for every new row of titles.
    void watch(QWidget* row) {
        row->installEventFilter(this);
        // The search is recursive because an event goes first to the innermost widget under the
        // pointer, such as the label inside a title. Widgets added to the row after this call are
        // not watched.
        for (QWidget* child : row->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Wheel:
            return wheel(static_cast<QWheelEvent*>(event));
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press that a title ignores climbs to its parent, which is filtered as well. The
            // repeat stores the same values and does no harm.
            if (mouse->button() == Qt::LeftButton) {
                m_pressed = true;
                m_dragging = false;
                // The global position is needed because the row moves under the pointer during a
                // drag, and a position local to it would move along.
                m_pressX = mouse->globalPosition().x();
                m_pressValue = horizontalScrollBar()->value();
            }
            // The title below still gets the press: it becomes a tap unless the mouse moves.
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
                return false;
            const double moved = mouse->globalPosition().x() - m_pressX;
            // Once begun, the drag lasts until the release, even if the pointer returns to where
            // it started. With a drag distance of 10, a move of -4 does nothing, while a move of
            // -25 from a scroll value of 40 scrolls to 65.
            if (!m_dragging && std::abs(moved) >= QApplication::startDragDistance())
                m_dragging = true;
            if (m_dragging)
                horizontalScrollBar()->setValue(m_pressValue - int(std::lround(moved)));
            return m_dragging;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            m_pressed = false;
            // The flag is read before it is reset: the release that ends a drag is swallowed, so
            // the title under the pointer never sees it, while a plain click passes on.
            const bool dragged = m_dragging;
            m_dragging = false;
            return dragged;
        }
        default:
            // QScrollArea filters its own inner widget to learn of size changes. Without this call
            // the scroll range would not follow the row.
            return QScrollArea::eventFilter(watched, event);
        }
    }

private:
    bool wheel(QWheelEvent* event) {
        QScrollBar* bar = horizontalScrollBar();
        // With nothing to scroll, the wheel is left to the widgets around the row.
        if (bar->maximum() <= 0)
            return false;
        int delta = 0;
        const QPoint pixels = event->pixelDelta();
        // Touchpads report pixels, which are used as they are. Sideways movement wins, and
        // vertical movement counts only when there is none.
        if (!pixels.isNull()) {
            delta = pixels.x() != 0 ? pixels.x() : pixels.y();
        } else {
            const QPoint angle = event->angleDelta();
            const int notches = angle.x() != 0 ? angle.x() : angle.y();
            // An ordinary wheel reports 120 per notch. One notch down with a single step of 20 and
            // 3 lines gives -120 * 20 * 3 / 120 = -60, which moves the row 60 to the right.
            // Multiplying first keeps the small steps of fine wheels: -40 still gives -20 instead
            // of 0.
            delta = notches * bar->singleStep() * QApplication::wheelScrollLines() / 120;
        }
        bar->setValue(bar->value() - delta);
        event->accept();
        return true;
    }

    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressX = 0;
    int m_pressValue = 0;
};

} // namespace

QString genCustomNavTypeName(GenCustomNavType type) {
    switch (type) {
    case GenCustomNavType::cover:
        return QStringLiteral("GenCustomNavType.cover");
    case GenCustomNavType::dotline:
        return QStringLiteral("GenCustomNavType.dotline");
    case GenCustomNavType::line:
        return QStringLiteral("GenCustomNavType.line");
    }
    // Only a value outside the enum gets here, and it gives a null string.
    return {};
}

QString GenCustomNav::siteLabel() {
    return QStringLiteral("Orvane");
}

GenCustomNav::GenCustomNav(const QList<QWidget*>& pages, const QStringList& titles,
                           GenCustomNavOptions options, QWidget* parent)
    : QWidget(parent), m_titles(titles), m_options(std::move(options)) {
    // The two styles count only as a pair: if either is missing, both defaults are taken.
    if (m_options.defaultStyle && m_options.selectStyle) {
        m_defaultStyle = *m_options.defaultStyle;
        m_selectStyle = *m_options.selectStyle;
    } else {
        m_defaultStyle = StyleTheme::font_black_31_14.now();
        m_selectStyle = StyleTheme::font_black_31_14_medium.now();
    }
    // Remembers the scale the styles belong to; `titleItem` divides by it to bring them to the
    // current one.
    m_styleFactor = ScreenScaler::instance().factor();
    m_tapTimer.setSingleShot(true);
    m_tapTimer.setInterval(kSlideMs);
    connect(&m_tapTimer, &QTimer::timeout, this, [this] {
        // The slide may lag behind its time under load: it ends where it was going.
        if (m_pages)
            m_pages->finishSlide();
        // Cleared only after `finishSlide`, so that a position reported from within that call is
        // still ignored.
        m_tapping = false;
        buildTitles();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_titles.isEmpty()) {
        // Nothing is drawn; the pages only belong to the bar.
        for (QWidget* page : pages) {
            if (page) {
                page->setParent(this);
                page->hide();
            }
        }
        if (m_options.rightChild) {
            m_options.rightChild->setParent(this);
            m_options.rightChild->hide();
        }
        // `m_bar`, `m_pages` and `m_titleScroll` stay null in this form. Leaving here also skips
        // the scale connection, so `relayout` never meets the null bar, and the range checks of
        // `tapTitle` and `select` turn every index away.
        return;
    }

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("navBar"));
    m_bar = bar;
    auto* row = new QHBoxLayout(bar);
    m_barRow = row;
    row->setSpacing(0);
    const bool guide = !m_options.isCenter && m_options.isGuide;
    if (guide) {
        row->addWidget(guideLabel());
        row->addSpacing(0);
        // The spacer is fetched straight after it was added, while it is still the last item. Its
        // width of 0 is provisional: `relayout` gives it the real one.
        m_guideGap = row->itemAt(row->count() - 1)->spacerItem();
    } else {
        row->addSpacing(px(m_options.leftMargin));
    }
    m_titleScroll = new TitleScroll;
    m_titleScroll->setFrameShape(QFrame::NoFrame);
    m_titleScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_titleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps its own width, so it can be wider than the viewport and scroll. In return
    // `buildTitles` has to size it. The alignment below matters only while the row is narrower
    // than the viewport.
    m_titleScroll->setWidgetResizable(false);
    m_titleScroll->setAlignment((m_options.isCenter ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignVCenter);
    m_titleScroll->setAutoFillBackground(false);
    m_titleScroll->viewport()->setAutoFillBackground(false);
    row->addWidget(m_titleScroll, 1);
    // The search icon takes the right end in the guide form. A `rightChild` given as well is
    // hidden and only adopted, so that it is deleted with the bar.
    if (guide) {
        m_searchIcon = searchIcon();
        row->addWidget(m_searchIcon);
        if (m_options.rightChild) {
            m_options.rightChild->setParent(this);
            m_options.rightChild->hide();
        }
    } else if (m_options.rightChild) {
        row->addWidget(m_options.rightChild);
    }
    column->addWidget(bar);

    m_pages = new SwipePages(pages);
    column->addWidget(m_pages, 1);
    connect(m_pages, &SwipePages::positionChanged, this, &GenCustomNav::pageScrolled);

    const int init = m_options.initIndex;
    if (init > 0 && init < m_titles.size() && init < m_pages->count()) {
        // Set before the jump, so that a report of the new position finds the index unchanged and
        // emits no `currentChanged`. An index without a title or a page leaves the first tab
        // selected.
        m_current = init;
        m_pages->jumpTo(init);
    }
    relayout();
    // The bar is drawn in design units: at a new scale it is laid out again, its titles made
    // anew; the pages follow by themselves.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, &GenCustomNav::relayout);
    // The owner receives the function during construction and may keep it longer than the bar
    // lives; the guarded pointer turns a late call into nothing.
    if (m_options.selectFunc)
        m_options.selectFunc([self = QPointer<GenCustomNav>(this)](int index) {
            if (self)
                self->select(index);
        });
}

// Also gives the bar its first sizes and titles, as the last layout step of the constructor. The
// site text, the gap and the search icon exist only in the guide form, hence the null checks.
void GenCustomNav::relayout() {
    m_bar->setFixedHeight(px(w(44)));
    const int margin = px(w(m_options.margin));
    m_barRow->setContentsMargins(margin, 0, margin, 0);
    if (m_siteText)
        StyleTheme::font_black_31_14.now().applyTo(m_siteText);
    if (m_guideGap)
        m_guideGap->changeSize(px(w(13)), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (m_searchIcon) {
        m_searchIcon->setFixedSize(px(w(27)), px(w(40)));
        if (auto* icon = m_searchIcon->findChild<LocalPNG*>())
            icon->setBoxSize(w(14), w(14));
    }
    // A spacer changed after it was added takes effect only once its layout is invalidated.
    m_barRow->invalidate();
    buildTitles();
}

QWidget* GenCustomNav::titleView(int index) const {
    return index >= 0 && index < m_titleViews.size() ? m_titleViews.at(index).data() : nullptr;
}

// The selected index is kept and nothing is emitted. A bar made without titles has no title row,
// so it cannot gain titles later.
void GenCustomNav::setTitles(const QStringList& titles) {
    if (m_titles.isEmpty() || titles.isEmpty())
        return;
    m_titles = titles;
    buildTitles();
}

void GenCustomNav::tapTitle(int index) {
    if (index < 0 || index >= m_titles.size())
        return;
    // Raised before the slide starts, so that its very first position report is already ignored.
    m_tapping = true;
    selectTab(index, true);
}

void GenCustomNav::select(int index) {
    if (index < 0 || index >= m_titles.size())
        return;
    selectTab(index, false);
}

void GenCustomNav::selectTab(int index, bool fromTap) {
    if (index == m_current) {
        // A tap on the selected title starts no slide and no timer, so the flag raised by
        // `tapTitle` has to be lowered here. Otherwise later swipes would be ignored.
        m_tapping = false;
        return;
    }
    // Stored before the signal, so that a receiver asking `currentIndex` gets the new tab.
    m_current = index;
    emit currentChanged(index);
    if (fromTap) {
        m_pages->slideTo(index, kSlideMs);
        // Starting a running timer restarts it: a second tap 150 ms after the first moves the end
        // to 350 ms, when the second slide is due to finish.
        m_tapTimer.start();
        // The title row shows its own selection at once.
        buildTitles();
        return;
    }
    // A selection made by the owner brings its page along; a swipe is there already.
    if (m_pages && int(std::lround(m_pages->position())) != index)
        m_pages->jumpTo(index);
    buildTitles();
}

void GenCustomNav::pageScrolled(double position) {
    // A slide from tab 0 to tab 3 passes 1 and 2, which would otherwise be selected and announced
    // on the way.
    if (m_tapping)
        return;
    // The selection changes halfway through a swipe: 1.4 is still tab 1, 1.6 is tab 2. `selectTab`
    // rounds in the same way, finds the page already there and does not jump, so the swipe goes on
    // undisturbed.
    const int nearest = int(std::lround(position));
    if (nearest >= 0 && nearest < m_titles.size())
        selectTab(nearest, false);
}

void GenCustomNav::buildTitles() {
    if (!m_titleScroll)
        return;
    // Read before the old row is taken out, because the scroll range goes with it.
    const int scrolled = m_titleScroll->horizontalScrollBar()->value();
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleViews.clear();
    for (int i = 0; i < m_titles.size(); ++i) {
        QWidget* item = titleItem(i);
        m_titleViews.append(item);
        layout->addWidget(item, 0, Qt::AlignVCenter);
        layout->addSpacing(px(w(m_options.labelPadding)));
    }
    row->setFixedHeight(px(w(44)));
    // Nobody else sizes the row, as the scroll area does not resize its widget.
    row->adjustSize();
    // The old row may be handling the tap that got here.
    if (QWidget* old = m_titleScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_titleScroll->setWidget(row);
    // The constructor makes only a `TitleScroll`, so the cast holds; that type is local to this
    // file. The row must be complete by now, since `watch` sees only the children present.
    static_cast<TitleScroll*>(m_titleScroll)->watch(row);
    m_titleRow = row;
    // First the old place, limited by the bar to the new range, then only as much movement as
    // brings the selected title into view.
    m_titleScroll->horizontalScrollBar()->setValue(scrolled);
    if (QWidget* current = titleView(m_current))
        m_titleScroll->ensureWidgetVisible(current, 0, 0);
}

QWidget* GenCustomNav::titleItem(int index) {
    const bool selected = index == m_current;
    // The styles are those of the scale the bar was made at (pass `NamedStyle::now()`); the
    // titles are drawn at today's.
    TextStyle style = selected ? m_selectStyle : m_defaultStyle;
    // Works on a copy and starts from the stored size each time, so repeated scale changes add no
    // error. A size of 14 taken at factor 1.0 becomes 17.5 at 1.25.
    style.fontSize *= ScreenScaler::instance().factor() / m_styleFactor;
    auto* item = new TapBox([this, index] { tapTitle(index); });
    item->setObjectName(QStringLiteral("navTitle%1").arg(index));
    auto* outer = new QHBoxLayout(item);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QLabel* label = Utils::plainLabel(m_titles.at(index), style);

    switch (m_options.type) {
    case GenCustomNavType::cover: {
        QColor fill = QColor::fromRgba(selected ? kCoverSelected : kCoverOther);
        // The colour constants are opaque; only the selected chip lets a fifth of the background
        // through.
        if (selected)
            fill.setAlphaF(0.8);
        auto* chip = new RoundedBox(fill, RoundedBox::Corners::all(w(3)));
        chip->setFixedHeight(px(w(30)));
        auto* chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(px(w(15)), 0, px(w(15)), 0);
        chipLayout->addWidget(label, 0, Qt::AlignVCenter);
        outer->addWidget(chip);
        break;
    }
    case GenCustomNavType::dotline:
        // Only the selected title has a dot, so it is wider than in its plain state and the titles
        // after it shift. The stretch below the dot keeps it near the top edge.
        if (selected) {
            auto* dot = new LocalPNG(QStringLiteral("ov_dot_n"), w(11), w(11));
            dot->setObjectName(QStringLiteral("navDot"));
            auto* dotBox = new QVBoxLayout;
            dotBox->setContentsMargins(0, px(w(2)), 0, 0);
            dotBox->addWidget(dot);
            dotBox->addStretch(1);
            outer->addLayout(dotBox);
            outer->addSpacing(px(w(3.5)));
        }
        outer->addWidget(label, 0, Qt::AlignVCenter);
        break;
    case GenCustomNavType::line: {
        auto* stack = new QVBoxLayout;
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(label, 0, Qt::AlignHCenter);
        stack->addWidget(new GradientBar(selected), 0, Qt::AlignHCenter);
        outer->addLayout(stack);
        break;
    }
    }
    return item;
}

QWidget* GenCustomNav::guideLabel() {
    auto* label = new TapBox([] {
        // Read at the tap and not when the label is made, so the configuration of that moment
        // counts. Either level may be missing, and then the address is empty.
        const auto& config = BaseStore::instance().config();
        const QString site = config && config->config ? config->config->forever_www : QString();
        Utils::openURL(site);
    });
    label->setObjectName(QStringLiteral("navSiteLabel"));
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    m_siteText = Utils::plainLabel(siteLabel(), StyleTheme::font_black_31_14);
    layout->addWidget(m_siteText);
    return label;
}

// The tap area is 27 by 40 units around a picture of 14, which the stretch pushes to the right
// edge. `relayout` finds the picture by its type to resize it.
QWidget* GenCustomNav::searchIcon() {
    auto* area = new TapBox(
        [this] { GoSplitRouters::prepJumpRoute(this, QStringLiteral("/homesearchpage")); });
    area->setObjectName(QStringLiteral("navSearch"));
    area->setFixedSize(px(w(27)), px(w(40)));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new LocalPNG(QStringLiteral("ov_label_search"), w(14), w(14)), 0,
                      Qt::AlignVCenter);
    return area;
}
