/*
 * Shows topic categories beside a paged list of the selected category's topics and sends the
 * tapped topic out as an event. Creation starts getLeftData(); its reply fills the categories and
 * makes a topic list, whose first answered page ends the loading state. Each topic list is tied to
 * one category id, so a category switch replaces the list and its widget instead of reloading
 * them. Replies may come before the body is built or after the state has gone, hence the checks on
 * guarded pointers. m_busy passes from getRightData() to the next page request and is used up
 * there.
 */
#include "community/community_class_select_page.h"

#include "api/community_api.h"
#include "cards/card_fields.h"
#include "images/net_image_painter.h"
#include "lists/card_delegate.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/busy_request.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/util_eventbus.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"
#include "util/utils_links.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// One topic: its picture, name and counts, and the mark of the chosen topic.
class TopicDelegate : public CardDelegate {
public:
    // chosenId is fixed for the life of the delegate, so the mark does not move on a tap; onPick
    // may be empty, in which case a tap is swallowed without effect.
    TopicDelegate(RefreshListView* view, QString chosenId, std::function<void(const Json&)> onPick)
        : CardDelegate(view), m_pictures(new NetImagePainter(view)), m_chosen(std::move(chosenId)),
          m_onPick(std::move(onPick)) {}

    // The row is the picture's 60 plus a gap of 14 below it, 74 before scaling. The gap is part of
    // the row, which is why editorEvent() has to rule it out. Neither argument is used, and
    // uniformHeights() relies on that: a height that depended on the item would break its promise.
    int cardHeight(const Json&, int) const override { return wi(60) + wi(14); }
    bool uniformHeights() const override { return true; }

    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double side = w(60);
        const QRectF picture(rect.left(), rect.top(), side, side);
        m_pictures->paint(painter, picture, Utils::getPICURL(item), index, BoxFit::Cover, w(3));
        const double left = picture.right() + w(12);
        // Keeps 15 for the mark and 8 for the space before it, on rows without the mark too, so
        // names are cut at the same place in every row.
        const double right = rect.right() - w(15) - w(8);
        const TextStyle& nameStyle = StyleTheme::font_black_31_14_bold.get();
        const TextStyle& countStyle = StyleTheme::font_gray_153_11.get();
        const QFontMetricsF nameMetrics(nameStyle.font());
        const QFontMetricsF countMetrics(countStyle.font());
        // The two text lines are centred as one block against the picture, not against the row
        // with its gap. With a side of 60, a name line of 20, a gap of 10 and a count line of 14,
        // the block is 44 high and starts 8 below the top; the counts then start at 38.
        const double textHeight = nameMetrics.height() + w(10) + countMetrics.height();
        double y = rect.top() + (side - textHeight) / 2;
        painter->setFont(nameStyle.font());
        painter->setPen(nameStyle.color);
        painter->drawText(
            QRectF(left, y, right - left, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(Utils::jsonText(item, "name"), Qt::ElideRight, right - left));
        y += nameMetrics.height() + w(10);
        const QString posts =
            Utils::jsonText(item, "post_num") + Utils::txt(QStringLiteral("tiez"));
        const qint64 views = CardFields::integer(item, "view_num");
        const QString viewed = Utils::renderFixedNumber(views) + Utils::txt(QStringLiteral("ll"));
        painter->setFont(countStyle.font());
        painter->setPen(countStyle.color);
        const double postsWidth = countMetrics.horizontalAdvance(posts);
        // The extra unit leaves room for rounding between the measured and the drawn width.
        painter->drawText(QRectF(left, y, postsWidth + 1, countMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, posts);
        painter->drawText(QRectF(left + postsWidth + w(16), y, right - left, countMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, viewed);
        if (isChosen(item)) {
            const QString mark = QStringLiteral("ov_check_circle");
            // The mark sits at the right edge, centred on the picture's height: with a side of 60
            // its top is (60 - 15) / 2 = 22.5 below the row's top.
            const QRectF box(rect.right() - w(15), rect.top() + (side - w(15)) / 2, w(15), w(15));
            LocalPNG::draw(*painter,
                           LocalPNG::fitRect(LocalPNG::sourceSize(mark), box, BoxFit::Contain),
                           mark);
        }
        painter->restore();
    }

    // Turns the release of the left button into a pick. Only the height of the picture counts:
    // with no scaling, a release 65 below the row's top lies in the gap and is left unhandled. The
    // cast is valid because the event type has been checked first, and true tells the view that
    // the event has been dealt with.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || mouse->position().y() - option.rect.top() > w(60))
            return false;
        const JsonListModel::Item item = JsonListModel::itemOf(index);
        if (!item)
            return false;
        if (m_onPick)
            m_onPick(*item);
        return true;
    }

    // Compares ids as text, since the chosen id came in as a route string.
    bool isChosen(const Json& item) const { return Utils::jsonText(item, "id") == m_chosen; }

private:
    NetImagePainter* m_pictures;
    QString m_chosen;
    std::function<void(const Json&)> m_onPick;
};

} // namespace

// An empty id is stored as "0", so topicId() never returns an empty string.
CommunityClassSelectPage::CommunityClassSelectPage(const QString& topicId, QWidget* parent)
    : BaseWidget(parent), m_topicId(topicId.isEmpty() ? QStringLiteral("0") : topicId) {}

BaseWidgetState* CommunityClassSelectPage::cState() {
    return new CommunityClassSelectPageState;
}

void CommunityClassSelectPageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("xzhtqz"))});
    // The error flag has to be cleared before render(), as it outranks the other states there. The
    // whole chain then starts again from the categories; getRightData() at its end retries a topic
    // list that had failed.
    statusStack()->setRetry([this] {
        m_isNetError = false;
        render();
        getLeftData();
    });
    for (auto [status, name] :
         {std::pair{Status::Loading, "pickerLoading"}, std::pair{Status::Error, "pickerError"},
          std::pair{Status::Empty, "pickerEmpty"}})
        statusStack()->view(status)->setObjectName(QString::fromLatin1(name));
    getLeftData();
}

// Returns the body that is already there, if any. Otherwise it builds a new one and points
// m_cateColumn and m_areaHolder at the new layouts, which later updates write to.
QWidget* CommunityClassSelectPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("pickerBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(wi(13), 0, wi(13), 0);
    row->setSpacing(0);
    auto* cates = new QScrollArea;
    cates->setObjectName(QStringLiteral("pickerCategories"));
    cates->setFrameShape(QFrame::NoFrame);
    cates->setWidgetResizable(true);
    cates->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(cates);
    cates->setFixedWidth(wi(105));
    auto* cateHolder = new QWidget;
    m_cateColumn = new QVBoxLayout(cateHolder);
    m_cateColumn->setContentsMargins(0, wi(15), 0, wi(15));
    m_cateColumn->setSpacing(0);
    cates->setWidget(cateHolder);
    row->addWidget(cates);
    auto* area = new QWidget;
    m_areaHolder = new QVBoxLayout(area);
    m_areaHolder->setContentsMargins(wi(20), wi(15), wi(20), wi(15));
    row->addWidget(area, 1);
    // The categories may have arrived while there was no column to put them in;
    // rebuildCategories() did nothing then, so they are filled in now.
    rebuildCategories();
    // The topics and the placeholder of a category switch are kept at a new scale.
    for (QWidget* kept : {static_cast<QWidget*>(m_area.data()), m_switchEmpty.data()})
        if (kept)
            m_areaHolder->addWidget(kept);
    return body;
}

// The order of the tests is the rule: an error hides loading, and loading hides the empty view. At
// first there are no categories but m_isLoading is true, so the loading view shows and not the
// empty one.
void CommunityClassSelectPageState::render() {
    if (m_isNetError)
        setStatus(Status::Error);
    else if (m_isLoading)
        setStatus(Status::Loading);
    else if (m_cates.empty())
        setStatus(Status::Empty);
    else
        setStatus(Status::Content);
}

// Gives 0 when the selection points at no category, for example index 3 after a reload that
// brought only two.
qint64 CommunityClassSelectPageState::selectedCateId() const {
    if (m_selected < 0 || m_selected >= int(m_cates.size()))
        return 0;
    return CardFields::integer(m_cates[size_t(m_selected)], "id");
}

// A missing reply or a status other than 1 is an error; a good reply without a usable list counts
// as no categories. With categories present m_isLoading stays true, because the first page of
// topics is what clears it.
void CommunityClassSelectPageState::getLeftData() {
    reqAllCate(this, [this](std::optional<RawResponseModel> reply) {
        if (!reply || reply->status != 1) {
            m_isNetError = true;
            render();
            return;
        }
        m_cates.clear();
        if (reply->data.is_object()) {
            const Json list = reply->data.value("list", Json::array());
            if (list.is_array())
                for (const Json& c : list)
                    m_cates.push_back(c);
        }
        rebuildCategories();
        if (m_cates.empty()) {
            m_isLoading = false;
            render();
            return;
        }
        // A reload keeps the existing list, so its widget and its error state survive for
        // getRightData() to act on.
        if (!m_list)
            makeTopicList();
        getRightData(false);
    });
}

// Replaces the topic list and its widget by new ones for the selected category. The old ones go
// through deleteLater(), so they are still valid until control returns to the event loop.
void CommunityClassSelectPageState::makeTopicList() {
    const QString chosen = page<CommunityClassSelectPage>()->topicId();
    if (m_area)
        m_area->deleteLater();
    if (m_list)
        m_list->deleteLater();
    QPointer<CommunityClassSelectPageState> self = this;
    // Copied into the fetch function below: later pages of this list ask for the same category
    // even if m_selected has changed since.
    const qint64 cateId = selectedCateId();
    m_list = new PagedList(
        [self, cateId](int page, QObject* context, std::function<void(PagedList::Page)> done) {
            // Read and cleared in one go, so the overlay covers just the first request after a
            // category switch; pages loaded while scrolling come without it.
            const bool busy = self && self->m_busy;
            if (self)
                self->m_busy = false;
            // The overlay goes with the list when the page closes before the answer.
            BusyRequest* overlay = nullptr;
            if (busy) {
                overlay = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
                overlay->setParent(context);
            }
            // Null both when no overlay was made and when it was destroyed with its parent, so one
            // test covers both before finish().
            QPointer<BusyRequest> guard = overlay;
            reqCateByIdToList(cateId, page, context,
                              [self, guard, done](std::optional<RawResponseModel> reply) {
                                  if (guard)
                                      guard->finish();
                                  PagedList::Page result;
                                  // Unlike the categories, topics are judged by their data alone:
                                  // the status is not looked at. A failure on any page, not just
                                  // the first, puts the whole page into the error state.
                                  if (!reply || reply->data.is_null()) {
                                      if (self) {
                                          self->m_isNetError = true;
                                          self->render();
                                      }
                                      // done() is called on failure too, with a result whose ok
                                      // was not set, so that the list learns that its request has
                                      // ended.
                                      done(result);
                                      if (self)
                                          self->revealTopics();
                                      return;
                                  }
                                  result.ok = true;
                                  if (reply->data.is_object()) {
                                      const Json list = reply->data.value("list", Json::array());
                                      if (list.is_array())
                                          result.rows.assign(list.begin(), list.end());
                                  }
                                  if (self) {
                                      self->m_isLoading = false;
                                      self->render();
                                  }
                                  // The list gets its rows before revealTopics() shows it, so the
                                  // placeholder does not give way to a list still waiting for
                                  // them.
                                  done(std::move(result));
                                  if (self)
                                      self->revealTopics();
                              });
        },
        this);
    m_area =
        new PagedListWidget(m_list,
                            [self, chosen](RefreshListView* view) -> CardDelegate* {
                                return new TopicDelegate(view, chosen, [self](const Json& topic) {
                                    if (self)
                                        self->pick(topic);
                                });
                            },
                            {});
    m_area->setObjectName(QStringLiteral("pickerTopics"));
    // Without a body yet, the widget stays unplaced until pageBody() adds it.
    if (m_areaHolder)
        m_areaHolder->addWidget(m_area);
}

void CommunityClassSelectPageState::revealTopics() {
    if (m_switchEmpty)
        m_switchEmpty->hide();
    if (m_area)
        m_area->show();
}

// Does nothing until the categories have produced a list. After a failed request it retries,
// through the widget if there is one; otherwise it loads.
void CommunityClassSelectPageState::getRightData(bool isShow) {
    if (!m_list)
        return;
    // Has to be set before the request starts, because the fetch function reads it to decide on
    // the overlay.
    m_busy = isShow;
    if (m_list->hasNetError() && m_area)
        m_area->retry();
    else if (m_list->hasNetError())
        m_list->retry();
    else
        m_list->load();
}

// Builds all entries anew, so it must run after each change of m_cates or m_selected: every entry
// holds its index, and its colours are fixed when it is made.
void CommunityClassSelectPageState::rebuildCategories() {
    if (!m_cateColumn)
        return;
    Utils::clearLayout(m_cateColumn);
    for (int i = 0; i < int(m_cates.size()); ++i) {
        const bool selected = i == m_selected;
        auto* entry = new TapBox([this, i] { selectCategory(i); });
        entry->setObjectName(QStringLiteral("category%1").arg(i));
        entry->setCursor(Qt::PointingHandCursor);
        entry->setFixedHeight(wi(50));
        entry->setProperty("selected", selected);
        auto* ground = new RoundedBox(selected ? QColor::fromRgba(StyleTheme::red251Color)
                                               : QColor(Qt::transparent),
                                      RoundedBox::Corners::all(0));
        // Lets taps pass through the coloured box and its label to the TapBox around them.
        ground->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* fill = new QHBoxLayout(entry);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(ground);
        auto* line = new QHBoxLayout(ground);
        line->setContentsMargins(wi(4), 0, wi(4), 0);
        auto* name = new QLabel(Utils::jsonText(m_cates[size_t(i)], "name"));
        // A name that contains markup is shown as it is written, not rendered as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignCenter);
        (selected ? StyleTheme::font_red_246_14 : StyleTheme::font_gray_102_14).now().applyTo(name);
        line->addWidget(name);
        m_cateColumn->addWidget(entry);
    }
    // Takes up the spare height, so a few entries stay at the top instead of spreading out.
    m_cateColumn->addStretch(1);
}

// A tap on the selected category or an index out of range changes nothing. The selection is stored
// first because the highlight and the new list's category id are both read from it: with ids 4 and
// 9, a tap on index 1 makes a list that asks for 9.
void CommunityClassSelectPageState::selectCategory(int index) {
    if (index == m_selected || index < 0 || index >= int(m_cates.size()))
        return;
    m_selected = index;
    rebuildCategories();
    makeTopicList();
    // Until the new category's first page has come, its area shows that it has no topics yet.
    if (m_areaHolder && m_area) {
        // Made once and then hidden and shown again on later switches; revealTopics() swaps it for
        // the list when an answer comes, good or bad.
        if (!m_switchEmpty) {
            m_switchEmpty = LoadStatus::noData();
            m_switchEmpty->setObjectName(QStringLiteral("pickerSwitchEmpty"));
            m_areaHolder->addWidget(m_switchEmpty);
        }
        m_area->hide();
        m_switchEmpty->show();
    }
    getRightData(true);
}

void CommunityClassSelectPageState::pick(const Json& topic) {
    // The first pick wins: a second tap, before the page has gone, must not close the composer.
    if (m_picked)
        return;
    m_picked = true;
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("selectag"), topic));
    // With this object as the timer's context, the call is dropped if the state is destroyed
    // within the delay.
    QTimer::singleShot(100, this, [this] { finish(); });
}
