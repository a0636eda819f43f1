/*
 * Turns the rows of a JSON list model into painted cards and acts on taps on them. Height,
 * painting and hit testing each work out the layout afresh from the item, a width and the stored
 * options, so they agree only while the width and options stay the same. Article cards of the
 * column layout take about half the width and get a position inside their cell; the others start
 * at the cell's top-left corner. Set the options before the view is prepared, because the article
 * style decides how its cells flow.
 */
#include "cards/content_card_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "cards/club_join.h"
#include "images/net_image_painter.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

using DesktopExtension::w;

ContentCardDelegate::ContentCardDelegate(Kind kind, QListView* view)
    : CardDelegate(view), m_kind(kind), m_list(view), m_pictures(new NetImagePainter(view)) {}

// The struct is copied, but its titleStyle stays a pointer, so that style must outlive this
// delegate. Nothing is laid out or repainted here, and a view that was already prepared keeps its
// old flow.
void ContentCardDelegate::setNewsOptions(const NewsCardOptions& options) {
    m_news = options;
}

void ContentCardDelegate::setPostOptions(const PostCardOptions& options) {
    m_post = options;
}

// The view takes ownership of neither the model nor the delegate, so both must be kept alive
// elsewhere for as long as it shows them.
void ContentCardDelegate::attach(JsonListModel* model) {
    QListView* view = m_list;
    view->setModel(model);
    view->setItemDelegate(this);
    // What a list of the frame's own (`RefreshListView`) already is.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    prepareView(view);
}

void ContentCardDelegate::prepareView(QListView* view) {
    view->verticalScrollBar()->setSingleStep(DesktopExtension::wi(24));
    // Lays the cells out again when the view is resized, as their widths depend on it.
    view->setResizeMode(QListView::Adjust);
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
    // With style 1 every article uses the row layout, so one card per line is enough. In the other
    // styles a linked article still has the row layout and keeps a full-width cell among the
    // half-width ones.
    if (m_kind == Kind::News && m_news.style != 1) {
        view->setFlow(QListView::LeftToRight);
        view->setWrapping(true);
        // A wrapping list keeps room for a style-sized scroll bar when the bar comes and goes,
        // which leaves two half-width cards no longer fitting on a row.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

// False for every post card, so callers need not check the kind first.
bool ContentCardDelegate::columnCard(const Json& item) const {
    return m_kind == Kind::News && !NewsCard::usesRowLayout(item, m_news.style);
}

// `width` is the whole list width, not that of the half cell. With 400 pixels and a margin of 10
// pixels after scaling, the content is 380 wide and NewsCard makes the card (380 - 5) / 2 = 187.5.
NewsCard::Layout ContentCardDelegate::newsLayout(const Json& item, int width) const {
    if (!columnCard(item))
        return NewsCard::layout(item, width, m_news);
    // Two column cards share a row, each with the list's margin on its outer side.
    NewsCardOptions inner = m_news;
    // cardOrigin adds the margin itself. Left in, it would be counted on both sides of the card
    // and widen it.
    inner.margin = 0;
    inner.width = m_news.width > 0 ? m_news.width : width - 2 * w(m_news.margin);
    return NewsCard::layout(item, 0, inner);
}

QPointF ContentCardDelegate::cardOrigin(const QRect& cell, const Json& item,
                                        double cardWidth) const {
    if (!columnCard(item))
        return cell.topLeft();
    if (cell.left() < this->cardWidth() / 2)
        return QPointF(cell.left() + w(m_news.margin), cell.top());
    // QRect::right() is the last pixel inside the cell, hence the + 1. A cell covering 200 to 399,
    // with a margin of 10 and a card of 187.5, gives x = 202.5.
    return QPointF(cell.right() + 1 - w(m_news.margin) - cardWidth, cell.top());
}

// Rounded up so that a fractional layout height does not cut off the card's last pixel row.
int ContentCardDelegate::cardHeight(const Json& item, int width) const {
    if (m_kind == Kind::News)
        return qCeil(newsLayout(item, width).height);
    return qCeil(PostCard::layout(item, width, m_post).height);
}

// A column card changes only the width: 400 becomes 199, so two cells take 398 pixels. A row
// without an item keeps the base size.
QSize ContentCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = CardDelegate::sizeHint(option, index);
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    // One pixel short of half, so that two always fit on a row whatever the rounding.
    if (item && columnCard(*item))
        size.setWidth((size.width() - 1) / 2);
    return size;
}

void ContentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return;
    painter->save();
    paintCard(painter, option.rect, *item, index);
    painter->restore();
}

void ContentCardDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                    const QModelIndex& index) const {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // A named object, so that it lives through the paint calls below; an unnamed temporary would
    // be gone before they run.
    const CardPicture::Rows rows(m_pictures, index);
    if (m_kind == Kind::News) {
        // Uses the list's card width because `rect` is only half as wide for a column card.
        const NewsCard::Layout l = newsLayout(item, cardWidth());
        NewsCard::paint(*painter, cardOrigin(rect, item, l.width), l, item, m_news);
    } else {
        const PostCard::Layout l = PostCard::layout(item, cardWidth(), m_post);
        PostCard::paint(*painter, rect.topLeft(), l, item, m_post);
    }
}

// Only a left-button release is consumed; everything else returns false and is left to the view.
bool ContentCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return false;
    QWidget* context = m_list;
    if (m_kind == Kind::News) {
        NewsCard::open(context, *item);
        return true;
    }
    // Same width and options as in paintCard, so the rectangles match what is on screen.
    // Subtracting the cell's corner makes the position relative to the card, as hit() expects.
    const PostCard::Layout l = PostCard::layout(*item, cardWidth(), m_post);
    const PostCard::Hit hit = PostCard::hit(l, mouse->position() - option.rect.topLeft());
    // An empty route means there is nowhere to go, such as a user whose "aff" is 0, and the tap
    // then does nothing.
    auto jump = [context](const QString& route) {
        if (!route.isEmpty())
            Utils::hooks().jumpRoute(context, route);
    };
    switch (hit) {
    case PostCard::Hit::Club: {
        // The callback runs after a server reply, when the list may be gone. QPointer turns null
        // with the model and the weak pointer does not keep the item alive, so the row is
        // refreshed only if both still exist.
        QPointer<JsonListModel> guard(qobject_cast<JsonListModel*>(model));
        std::weak_ptr<Json> weak = item;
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
