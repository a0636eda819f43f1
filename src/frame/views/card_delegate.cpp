/*
 * Sizes, paints and hit-tests the cards of a list view, with NewsCard and PostCard supplying the
 * layouts. The view asks sizeHint for cell sizes, paint draws from a layout computed afresh with
 * the same options, and editorEvent turns a left-button release into a route or a club join. Sizes
 * are cached by item address, so a change to an item, the options or the list has to reach that
 * cache; attach connects the model's signals for this.
 */
#include "views/card_delegate.h"

#include "util/desktop_extension.h"
#include "util/style_theme.h"
#include "util/utils_hooks.h"
#include "views/card_fields.h"
#include "views/club_join.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

using DesktopExtension::w;

CardDelegate::CardDelegate(Kind kind, QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind) {}

// The options feed the card heights, so cached sizes are dropped. attach reads the style once to
// choose the list's flow, so set the options before calling it.
void CardDelegate::setNewsOptions(const NewsCardOptions& options) {
    m_news = options;
    m_sizes.clear();
}

void CardDelegate::setPostOptions(const PostCardOptions& options) {
    m_post = options;
    m_sizes.clear();
}

void CardDelegate::attach(QListView* view, CardItemModel* model) {
    m_view = view;
    view->setModel(model);
    view->setItemDelegate(this);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalScrollBar()->setSingleStep(DesktopExtension::wi(24));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setResizeMode(QListView::Adjust);
    view->setFrameShape(QFrame::NoFrame);
    // Every part of a card acts on a tap.
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:%1px;margin:0;}"
                       "QScrollBar::handle:vertical{background:%2;border-radius:%3px;"
                       "min-height:%4px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
            .arg(DesktopExtension::wi(6))
            .arg(QColor::fromRgba(StyleTheme::gray204Color).name())
            .arg(DesktopExtension::wi(3))
            .arg(DesktopExtension::wi(30)));
    if (m_kind == Kind::News && m_news.style != 1) {
        view->setFlow(QListView::LeftToRight);
        view->setWrapping(true);
        // A wrapping list keeps room for a style-sized scroll bar when the bar comes and goes,
        // which leaves two half-width cards no longer fitting on a row.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    // Only the changed rows lose their sizes; each is measured again at its next sizeHint while
    // the others stay cached.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, model](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    if (auto item = model->itemAt(row))
                        m_sizes.remove(item.get());
            });
    // The keys are bare addresses: an item created after a reset could get the address of a freed
    // one and inherit its size if the entries stayed.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_sizes.clear(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { m_sizes.clear(); });
}

int CardDelegate::viewWidth(const QStyleOptionViewItem& option) const {
    // The cell's own width is the last resort, because a column cell covers only about half of the
    // width the layouts are measured against.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    if (m_view)
        return m_view->viewport()->width();
    return option.rect.width();
}

bool CardDelegate::columnCard(const Json& item) const {
    return m_kind == Kind::News && !NewsCard::usesRowLayout(item, m_news.style);
}

NewsCard::Layout CardDelegate::newsLayout(const Json& item, int viewWidth) const {
    if (!columnCard(item))
        return NewsCard::layout(item, viewWidth, m_news);
    // Two column cards share a row, each with the list's margin on its outer side.
    NewsCardOptions inner = m_news;
    // cardOrigin adds the outer margin, so the layout gets none. With a view of 400 and a scaled
    // margin of 12, the cards are laid out against 376, unless the options set a width.
    inner.margin = 0;
    inner.width = m_news.width > 0 ? m_news.width : viewWidth - 2 * w(m_news.margin);
    return NewsCard::layout(item, 0, inner);
}

QPointF CardDelegate::cardOrigin(const QStyleOptionViewItem& option, const Json& item,
                                 double cardWidth) const {
    if (!columnCard(item))
        return option.rect.topLeft();
    const int half = viewWidth(option) / 2;
    if (option.rect.left() < half)
        return QPointF(option.rect.left() + w(m_news.margin), option.rect.top());
    return QPointF(option.rect.right() + 1 - w(m_news.margin) - cardWidth, option.rect.top());
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto item = CardItemModel::itemOf(index);
    if (!item)
        return {};
    const int width = viewWidth(option);
    auto it = m_sizes.constFind(item.get());
    // A size counts only for the width it was measured at; after a resize this test fails and the
    // insert below replaces the old entry.
    if (it != m_sizes.constEnd() && it->width == width)
        return it->size;
    QSize size;
    if (m_kind == Kind::News) {
        // A view of 401 gives column cells of 200, one of 400 gives 199. The height is rounded up
        // so that no fraction of a pixel is cut off.
        const NewsCard::Layout l = newsLayout(*item, width);
        // One pixel short of half, so that two always fit on a row whatever the rounding.
        size = QSize(columnCard(*item) ? (width - 1) / 2 : width, qCeil(l.height));
    } else {
        size = QSize(width, qCeil(PostCard::layout(*item, width, m_post).height));
    }
    m_sizes.insert(item.get(), {width, size});
    return size;
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const auto item = CardItemModel::itemOf(index);
    if (!item)
        return;
    // The view uses one painter for many rows, so the hints set here are undone by the restore at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (m_kind == Kind::News) {
        // The layout takes the view's width even for a half-width cell, as sizeHint does, so the
        // drawn card matches the measured height.
        const NewsCard::Layout l = newsLayout(*item, viewWidth(option));
        NewsCard::paint(*painter, cardOrigin(option, *item, l.width), l, *item, m_news);
    } else {
        const PostCard::Layout l = PostCard::layout(*item, option.rect.width(), m_post);
        PostCard::paint(*painter, option.rect.topLeft(), l, *item, m_post);
    }
    painter->restore();
}

// Returns true to mark the release as handled, even when a tap on a post card hits nothing. A news
// card opens as a whole, while a post card is divided into areas.
bool CardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto item = CardItemModel::itemOf(index);
    if (!item)
        return false;
    QWidget* context = m_view ? m_view : const_cast<QWidget*>(option.widget);
    if (m_kind == Kind::News) {
        NewsCard::open(context, *item);
        return true;
    }
    const PostCard::Layout l = PostCard::layout(*item, option.rect.width(), m_post);
    // The layout is built from the same inputs as in paint, and the tap is made relative to the
    // cell: a click at y 320 in a cell that starts at 300 is tested at y 20.
    const PostCard::Hit hit = PostCard::hit(l, mouse->position() - option.rect.topLeft());
    auto jump = [context](const QString& route) {
        if (!route.isEmpty() && Utils::hooks().jumpRoute)
            Utils::hooks().jumpRoute(context, route);
    };
    switch (hit) {
    case PostCard::Hit::Club: {
        auto* cards = qobject_cast<CardItemModel*>(model);
        // The callback may run after a reload or after the model is gone, so it owns neither: the
        // weak pointer fails once the item is freed, and the QPointer turns null with the model.
        // If both hold, itemChanged drops the cached size and has the row shown anew.
        std::weak_ptr<Json> weak = item;
        QPointer<CardItemModel> guard(cards);
        ClubJoin::start(context, item, [guard, weak] {
            if (auto held = weak.lock(); held && guard)
                guard->itemChanged(held.get());
        });
        break;
    }
    case PostCard::Hit::Avatar:
        jump(PostCard::userRoute(CardFields::at(*item, "user")));
        break;
    case PostCard::Hit::Topic:
        jump(PostCard::topicRoute(*item));
        break;
    case PostCard::Hit::Card:
        jump(PostCard::cardRoute(*item, m_post.isTime));
        break;
    case PostCard::Hit::None:
        break;
    }
    return true;
}
